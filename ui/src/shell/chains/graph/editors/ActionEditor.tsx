// An action node runs one business command of the catalogue with its params. Choosing a command starts
// its params afresh from that command's sample values.
import { ACTION_CATALOGUE } from "../../../../chains/engine";
import { Note, SelectInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { SELECT_ACTION, sampleParams, type Choice } from "./options";
import { ParamInput } from "./ParamInput";

const COMMANDS: readonly Choice[] = Object.entries(ACTION_CATALOGUE).map(([value, entry]) => ({ value, label: entry.label }));

export function ActionEditor(props: EditorProps) {
  const c = props.node.config?.action;
  const command = stored(c?.command, "");
  const params: Record<string, string> = c?.params && typeof c.params === "object" ? c.params : {};
  const entry = Object.prototype.hasOwnProperty.call(ACTION_CATALOGUE, command) ? ACTION_CATALOGUE[command] : undefined;
  return (
    <>
      <SelectInput
        label="Command"
        value={command}
        choices={COMMANDS}
        placeholder={SELECT_ACTION}
        onChange={(next) => writeMember(props, "action", { command: next, params: sampleParams(next) })}
      />
      {entry?.params.map((name) => (
        <ParamInput
          key={`${command}:${name}`}
          command={command}
          name={name}
          value={stored(params[name], "")}
          onChange={(value) => writeMember(props, "action", { command, params: { ...params, [name]: value } })}
        />
      ))}
      {entry && entry.params.length === 0 && <Note>This action takes no parameters.</Note>}
      {entry && entry.params.length > 0 && <Note>A choice or a text field can use what the node before made; such a field says so in words.</Note>}
    </>
  );
}
