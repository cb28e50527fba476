// A wait node holds the run until the operator presses its key.
import { SelectInput, TextInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { WAIT_KEYS } from "./options";

export function WaitEditor(props: EditorProps) {
  const c = props.node.config?.wait;
  const current = { key: stored(c?.key, "Space"), message: stored(c?.message, "Press Space to continue") };
  const write = (patch: Partial<typeof current>) => writeMember(props, "wait", { ...current, ...patch });
  return (
    <>
      <SelectInput label="Key to press" value={current.key} choices={WAIT_KEYS} onChange={(key) => write({ key })} />
      <TextInput label="Message shown while waiting" value={current.message} onChange={(message) => write({ message })} />
    </>
  );
}
