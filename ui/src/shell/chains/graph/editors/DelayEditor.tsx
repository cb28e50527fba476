// A delay node waits a whole number of seconds, minutes, hours or days.
import { useEffect, useState } from "react";
import { SelectInput, TextInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { DELAY_UNITS } from "./options";

const durationOf = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 5);

export function DelayEditor(props: EditorProps) {
  const c = props.node.config?.delay;
  const current = { duration: durationOf(c?.duration), unit: stored(c?.unit, "minutes") };
  const write = (patch: Partial<typeof current>) => writeMember(props, "delay", { ...current, ...patch });
  // The field may be empty while the user types; the node keeps its last number until the field is left.
  const [text, setText] = useState(String(current.duration));
  useEffect(() => {
    setText((shown) => (shown !== "" && Number(shown) === current.duration ? shown : String(current.duration)));
  }, [current.duration]);
  return (
    <div className="cl-cfg__row">
      <TextInput
        label="Wait for"
        value={text}
        inputMode="numeric"
        onChange={(typed) => {
          const digits = typed.replace(/\D/g, "");
          setText(digits);
          if (digits !== "") write({ duration: Number(digits) });
        }}
        onBlur={() => {
          if (text !== "") return;
          setText("1");
          write({ duration: 1 });
        }}
      />
      <SelectInput label="Unit" value={current.unit} choices={DELAY_UNITS} onChange={(unit) => write({ unit })} />
    </div>
  );
}
