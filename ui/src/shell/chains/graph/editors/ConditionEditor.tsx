// A condition node compares one field of the data it receives and sends it on "Yes" or "No".
import { SelectInput, TextInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { CONDITION_FIELDS, CONDITION_OPERATORS, CONDITION_STATUSES, VALUELESS_OPERATORS } from "./options";

export function ConditionEditor(props: EditorProps) {
  const c = props.node.config?.condition;
  const current = { field: stored(c?.field, ""), operator: stored(c?.operator, "eq"), value: stored(c?.value, "") };
  const write = (patch: Partial<typeof current>) => writeMember(props, "condition", { ...current, ...patch });
  const valueInput =
    current.field === "status" ? (
      <SelectInput label="Value" value={current.value} choices={CONDITION_STATUSES} placeholder="(select status)" onChange={(value) => write({ value })} />
    ) : (
      <TextInput label="Value" value={current.value} onChange={(value) => write({ value })} />
    );
  return (
    <>
      <SelectInput label="Field to check" value={current.field} choices={CONDITION_FIELDS} placeholder="(select field)" onChange={(field) => write({ field })} />
      <SelectInput label="Operator" value={current.operator} choices={CONDITION_OPERATORS} onChange={(operator) => write({ operator })} />
      {!VALUELESS_OPERATORS.includes(current.operator) && valueInput}
    </>
  );
}
