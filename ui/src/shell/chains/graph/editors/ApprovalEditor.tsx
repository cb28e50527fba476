// An approval node holds the run until someone answers its prompt; a rejection ends its branch.
import { Note, PresetText, SelectInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { APPROVAL_PROMPTS, APPROVERS } from "./options";
import { usePeopleChoices } from "./serverUsers";

export function ApprovalEditor(props: EditorProps) {
  const c = props.node.config?.approval;
  const current = { approver: stored(c?.approver, "any_admin"), prompt: stored(c?.prompt, APPROVAL_PROMPTS[0].value) };
  const write = (patch: Partial<typeof current>) => writeMember(props, "approval", { ...current, ...patch });
  const people = usePeopleChoices();
  return (
    <>
      <SelectInput label="Approver" value={current.approver} choices={[...APPROVERS, ...people.choices]} onChange={(approver) => write({ approver })} />
      {people.error && <Note error>{people.error}</Note>}
      <PresetText label="Approval prompt" customLabel="Custom prompt" value={current.prompt} presets={APPROVAL_PROMPTS} onChange={(prompt) => write({ prompt })} />
    </>
  );
}
