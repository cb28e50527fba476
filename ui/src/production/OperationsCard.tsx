// A work order's routing: its operations with their hours and rates, the form that adds one, and the row
// buttons that start, complete, charge hours to and remove them (asked first, naming the operation). Each
// change reloads the operations.
import { useRef, useState, type RefObject } from "react";
import { errorText } from "../lib/bridge";
import type { WorkOrderDetail, WorkOrderOperation } from "./commands";
import { DASH, formatMoney } from "../lib/format";
import { FormDialog, TextField, requiredText, useConfirmFirst, useInlineForm } from "../kit/dialogs";
import { toast } from "../stores/toastStore";
import { useWorkOrderStore } from "./workOrderStore";
import { HideableCard, StatusBadge } from "./cards";
import { addOperationInput, emptyOperationForm, formatNumber, hoursOf, type AddOperationForm } from "./woView";

export interface OperationsCardProps {
  workOrder: Pick<WorkOrderDetail, "id" | "status">;
  operations: WorkOrderOperation[];
  canEdit: boolean;
  reload(): Promise<void>;
  onHide(): void;
}

type Prompt = { kind: "complete" | "record"; op: WorkOrderOperation; hours: string };

export function OperationsCard({ workOrder, operations, canEdit, reload, onHide }: OperationsCardProps) {
  const store = useWorkOrderStore.getState();
  const woId = workOrder.id;
  const open = workOrder.status !== "complete" && workOrder.status !== "cancelled";
  const [adding, setAdding] = useState<AddOperationForm | null>(null);
  const [prompt, setPrompt] = useState<Prompt | null>(null);
  const addButton = useRef<HTMLButtonElement>(null);

  /** Runs one change, reloads, and says so; a failure is an error toast with `prefix` before it. */
  const run = async (change: () => Promise<unknown>, done?: string, prefix = "") => {
    try {
      await change();
    } catch (e) {
      toast.error(prefix + errorText(e));
      return false;
    }
    await reload();
    if (done) toast.success(done);
    return true;
  };

  const save = async () => {
    if (!adding) return;
    const input = addOperationInput(woId, adding);
    if (!input) return;
    if (await run(() => store.addOperation(input), "Operation added")) setAdding(null);
  };

  const removal = useConfirmFirst((op: WorkOrderOperation) => ({
    title: "Remove operation",
    subject: op.operation_name,
    message: "The operation is taken off this work order's routing.",
    confirmLabel: "Remove",
    run: async () => {
      await store.removeOperation(op.id);
      await reload();
      toast.success("Operation removed");
    },
  }));

  const complete = (op: WorkOrderOperation) => {
    const booked = op.actual_hours;
    if (booked > 0) void run(() => store.completeOperation(op.id, booked), undefined, "Failed: ");
    else setPrompt({ kind: "complete", op, hours: String(op.estimated_hours) });
  };

  // The hours are checked here and a refusal, this one or the back end's, stays in the prompt with the hours typed.
  const submitPrompt = async () => {
    if (!prompt) return;
    const { kind, op } = prompt;
    const hours = hoursOf(prompt.hours);
    if (kind === "complete" && hours < 0) throw "Actual hours cannot be negative";
    if (kind === "record" && hours <= 0) throw "Enter the hours worked, more than 0";
    await (kind === "complete" ? store.completeOperation(op.id, hours) : store.recordLabor(op.id, hours));
    setPrompt(null);
    await reload();
    toast.success(kind === "complete" ? `${op.operation_name} completed` : "Labor recorded");
  };

  const extra =
    canEdit && open && !adding ? (
      <button ref={addButton} type="button" className="btn" onClick={() => setAdding(emptyOperationForm())}>
        + Add
      </button>
    ) : undefined;

  return (
    <HideableCard title={`Operations (${operations.length})`} testId="wo-operations" extra={extra} onHide={onHide}>
      {adding && <NewOperationForm form={adding} opener={addButton} onChange={setAdding} onSave={() => void save()} onCancel={() => setAdding(null)} />}
      {operations.length === 0 ? (
        <p className="wo-empty">No operations defined.</p>
      ) : (
        <div className="wo-table-scroll">
          <table className="wo-table">
            <thead>
              <tr>
                <th className="wo-num">#</th>
                <th>Operation</th>
                <th>Work Center</th>
                <th className="wo-num">Est Hours</th>
                <th className="wo-num">Actual Hours</th>
                <th className="wo-num">Rate</th>
                <th>Status</th>
                {canEdit && <th aria-label="Actions" />}
              </tr>
            </thead>
            <tbody>
              {operations.map((op) => (
                <tr key={op.id} data-testid="wo-operation-row">
                  <td className="wo-num">{op.sort_order}</td>
                  <td>{op.operation_name}</td>
                  <td>{op.work_center || DASH}</td>
                  <td className="wo-num">{formatNumber(op.estimated_hours)}</td>
                  <td className="wo-num">{formatNumber(op.actual_hours)}</td>
                  <td className="wo-num">{formatMoney(op.labor_rate)}</td>
                  <td>
                    <StatusBadge status={op.status} />
                  </td>
                  {canEdit && (
                    <td className="wo-row-actions">
                      {op.status === "pending" && (
                        <button type="button" className="btn btn-sm" onClick={() => void run(() => store.startOperation(op.id))}>
                          Start
                        </button>
                      )}
                      {op.status === "in_progress" && (
                        <button type="button" className="btn btn-sm" onClick={() => complete(op)}>
                          Complete
                        </button>
                      )}
                      {(op.status === "pending" || op.status === "in_progress") && (
                        <button type="button" className="btn btn-sm" onClick={() => setPrompt({ kind: "record", op, hours: "" })}>
                          Record Hours
                        </button>
                      )}
                      {op.status === "pending" && (
                        <button type="button" className="btn btn-sm wo-danger-text" onClick={() => removal.ask(op)}>
                          Remove
                        </button>
                      )}
                    </td>
                  )}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {removal.dialog}
      {prompt && (
        <FormDialog
          title={prompt.op.operation_name}
          submitLabel={prompt.kind === "complete" ? "Complete" : "Save"}
          onClose={() => setPrompt(null)}
          onSubmit={submitPrompt}
        >
          <TextField
            label={prompt.kind === "complete" ? "Actual hours to complete:" : "Record hours:"}
            type="number"
            value={prompt.hours}
            onChange={(hours) => setPrompt({ ...prompt, hours })}
          />
        </FormDialog>
      )}
    </HideableCard>
  );
}

interface NewOperationFormProps {
  form: AddOperationForm;
  /** The "+ Add" button, which the form stands in for while it shows. */
  opener: RefObject<HTMLButtonElement>;
  onChange(form: AddOperationForm): void;
  onSave(): void;
  onCancel(): void;
}

/** The form row of a new operation: it opens on its name, Escape cancels, and a save without a name
 *  says so at the name. */
function NewOperationForm({ form, opener, onChange, onSave, onCancel }: NewOperationFormProps) {
  const root = useInlineForm<HTMLFormElement>(onCancel, opener);
  const [tried, setTried] = useState(false);
  const nameMissing = tried && form.name === "";

  const field = (key: keyof AddOperationForm, label: string, numeric = false) => (
    <input
      aria-label={label}
      placeholder={label}
      type={numeric ? "number" : "text"}
      step={numeric ? "any" : undefined}
      value={form[key]}
      onChange={(e) => onChange({ ...form, [key]: e.target.value })}
    />
  );

  return (
    <form
      ref={root}
      className="wo-op-form"
      aria-label="New operation"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        setTried(true);
        if (form.name === "") root.current?.querySelector("input")?.focus();
        else onSave();
      }}
    >
      <input
        aria-label="Name *"
        placeholder="Name *"
        className={nameMissing ? "hv-field__input--error" : undefined}
        aria-invalid={nameMissing || undefined}
        aria-describedby={nameMissing ? "wo-op-name-error" : undefined}
        value={form.name}
        onChange={(e) => onChange({ ...form, name: e.target.value })}
      />
      {field("workCenter", "Work Center")}
      {field("estHours", "Est Hours", true)}
      {field("rate", "Rate ($/hr)", true)}
      <button type="submit" className="btn btn-primary">
        Save
      </button>
      <button type="button" className="btn" onClick={onCancel}>
        Cancel
      </button>
      {nameMissing && (
        <div id="wo-op-name-error" className="hv-field__error wo-op-form__error">
          {requiredText("Name")}
        </div>
      )}
    </form>
  );
}
