// A notify node tells people something; it carries the channel, the recipient, a subject and a message.
import { Note, PresetText, SelectInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { NOTIFY_MESSAGES, NOTIFY_METHODS, NOTIFY_RECIPIENTS, NOTIFY_SUBJECTS } from "./options";
import { usePeopleChoices } from "./serverUsers";

export function NotifyEditor(props: EditorProps) {
  const c = props.node.config?.notify;
  const current = {
    method: stored(c?.method, "both"),
    recipient: stored(c?.recipient, "all"),
    subject: stored(c?.subject, ""),
    message: stored(c?.message, ""),
  };
  const write = (patch: Partial<typeof current>) => writeMember(props, "notify", { ...current, ...patch });
  const people = usePeopleChoices();
  return (
    <>
      <SelectInput label="Send via" value={current.method} choices={NOTIFY_METHODS} onChange={(method) => write({ method })} />
      <SelectInput label="Recipient" value={current.recipient} choices={[...NOTIFY_RECIPIENTS, ...people.choices]} onChange={(recipient) => write({ recipient })} />
      {people.error && <Note error>{people.error}</Note>}
      <PresetText label="Subject" customLabel="Custom subject" value={current.subject} presets={NOTIFY_SUBJECTS} onChange={(subject) => write({ subject })} />
      <PresetText label="Message" customLabel="Custom message" multiline value={current.message} presets={NOTIFY_MESSAGES} onChange={(message) => write({ message })} />
    </>
  );
}
