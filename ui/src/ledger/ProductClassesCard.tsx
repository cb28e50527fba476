// "Product Classes": the classes with their account mapping, the coverage line, the form, and the
// category backfill.
import { useEffect, useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import { useCanAdminister } from "../access/permissions";
import { useConfirmFirst } from "../kit/dialogs";
import type { Account } from "./commands";
import type { ClassMappingCoverage, ProductClass } from "../master_data/commands";
import { count } from "./ledgerFormat";
import { EmptyRow, ErrorLine } from "./ledgerWidgets";
import { CLASS_FLAGS, CLASS_SLOTS, changedInput, classToForm, emptyClassForm, formToInput, type ClassForm } from "./productClassForm";
import { useProductClassStore } from "./productClassStore";
import "./accounting.css";

export function coverageLine(c: ClassMappingCoverage): { text: string; warn: boolean } {
  const mapped = `GL mapping coverage: ${count(c.fully_mapped)} fully mapped, ${count(c.partially_mapped)} partial, ${count(c.unmapped)} unmapped of ${count(c.total_classes)} classes.`;
  const parts =
    c.unclassified_parts > 0
      ? `${count(c.unclassified_parts)} of ${count(c.total_parts)} parts have no class — those always post to fallback accounts.`
      : `All ${count(c.total_parts)} parts are classified.`;
  return { text: `${mapped} ${parts}`, warn: c.unmapped > 0 || c.partially_mapped > 0 || c.unclassified_parts > 0 };
}

export function backfillText([parts, classes]: [number, number]): string {
  return parts === 0
    ? "No parts matched. Part categories do not correspond to class codes on this database — assign parts manually or re-import with the class field."
    : `Attached ${parts} part(s) across ${classes} class(es) by matching category to class code.`;
}

function ClassFormCard({ editing, accounts, onDone }: { editing: ProductClass | null; accounts: Account[]; onDone(): void }) {
  const createClass = useProductClassStore((s) => s.createClass);
  const updateClass = useProductClassStore((s) => s.updateClass);
  const [original] = useState<ClassForm>(() => (editing ? classToForm(editing) : emptyClassForm()));
  const [form, setForm] = useState<ClassForm>(original);
  const [message, setMessage] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (form.code.trim() === "") {
      setMessage("Code is required.");
      return;
    }
    setSaving(true);
    setMessage(null);
    try {
      if (editing) await updateClass(editing.id, changedInput(original, form));
      else await createClass(formToInput(form));
      onDone();
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="acct-form" data-testid="product-class-form">
      <ErrorLine text={message} />
      <div className="acct-form__grid">
        <label>
          Code
          <input placeholder="RAW" value={form.code} onChange={(e) => setForm({ ...form, code: e.target.value })} />
        </label>
        <label>
          Description
          <input placeholder="Raw material" value={form.description} onChange={(e) => setForm({ ...form, description: e.target.value })} />
        </label>
        <label>
          Lead time (days)
          <input type="number" step={1} value={form.leadtime_days} onChange={(e) => setForm({ ...form, leadtime_days: e.target.value })} />
        </label>
      </div>
      <div className="card-header">GL accounts — blank means fall back to the system default</div>
      <div className="acct-form__grid">
        {CLASS_SLOTS.map((s) => {
          const value = form[s.field];
          // A mapped account that is no longer active still shows as itself.
          const missing = value !== "" && !accounts.some((a) => a.account_number === value);
          return (
            <label key={s.field} title={s.hint}>
              {s.label}
              <select value={value} onChange={(e) => setForm({ ...form, [s.field]: e.target.value })}>
                <option value="">— fallback —</option>
                {missing && <option value={value}>{value}</option>}
                {accounts.map((a) => (
                  <option key={a.id} value={a.account_number}>
                    {a.account_number} — {a.name}
                  </option>
                ))}
              </select>
              <span className="acct-muted">{s.hint}</span>
            </label>
          );
        })}
      </div>
      <div className="acct-toolbar">
        {CLASS_FLAGS.map((f) => (
          <label key={f.field} className="acct-check">
            <input type="checkbox" checked={form[f.field]} onChange={(e) => setForm({ ...form, [f.field]: e.target.checked })} />
            {f.label}
          </label>
        ))}
      </div>
      <div className="acct-form__actions">
        <button type="button" className="btn btn-primary" disabled={saving} onClick={() => void save()}>
          {editing ? "Save Changes" : "Create"}
        </button>
        <button type="button" className="btn" onClick={onDone}>
          Cancel
        </button>
      </div>
    </div>
  );
}

export function ProductClassesCard() {
  const { classes, coverage, loading, error, fetchAll, removeClass, backfill } = useProductClassStore();
  const mayAdminister = useCanAdminister();
  const [accounts, setAccounts] = useState<Account[]>([]);
  const [form, setForm] = useState<{ editing: ProductClass | null; key: number } | null>(null);
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    void fetchAll();
    invoke("list_accounts", { includeInactive: false }).then(setAccounts, (e) => setMessage(`Error: ${errorText(e)}`));
  }, [fetchAll]);

  // Asked first, naming the class; the answer ("Deleted", or deactivated while parts use it) shows on the
  // card's line, a refusal in the question.
  const removal = useConfirmFirst((c: ProductClass) => ({
    title: "Remove product class",
    subject: c.description ? `${c.code} — ${c.description}` : c.code,
    message: "A class no part uses is deleted; one that parts still use is deactivated.",
    confirmLabel: "Remove",
    run: async () => setMessage(`${c.code}: ${await removeClass(c.id)}`),
  }));
  const attach = async () => {
    try {
      setMessage(backfillText(await backfill()));
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
    }
  };
  const cover = coverage ? coverageLine(coverage) : null;

  return (
    <section className="card hv-settings__card acct-settings-card" aria-label="Product Classes" data-testid="product-classes-card">
      <h3 className="hv-settings__title">Product Classes</h3>
      {mayAdminister && (
        <div className="acct-toolbar">
          <button type="button" className="btn" onClick={() => void attach()}>
            Attach parts by category
          </button>
          <button type="button" className="btn btn-primary" onClick={() => setForm({ editing: null, key: Date.now() })}>
            + New class
          </button>
        </div>
      )}
      <p className="acct-muted">
        A part's class decides which accounts its postings hit. Slots left blank fall back to the system default account — the GL still balances, but the posting is less specific than
        your chart of accounts allows.
      </p>
      {cover && (
        <p className={cover.warn ? "acct-warn" : "acct-muted"} data-testid="class-coverage">
          {cover.text}
        </p>
      )}
      {message && (
        <div className={message.startsWith("Error") ? "acct-error" : "acct-muted"} role="status">
          {message}
        </div>
      )}
      <ErrorLine text={error} />
      {form && mayAdminister && <ClassFormCard key={form.key} editing={form.editing} accounts={accounts} onDone={() => setForm(null)} />}
      <div className="acct-scroll">
        <table className="acct-table">
          <thead>
            <tr>
              <th>Code</th>
              <th>Description</th>
              <th className="acct-num">Parts</th>
              <th className="acct-num">GL slots</th>
              <th>Revenue acct</th>
              <th>Inventory acct</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {classes.length === 0 ? (
              <EmptyRow span={7} text={loading ? "Loading…" : "No product classes yet. Postings will use the system default accounts."} />
            ) : (
              classes.map((c) => (
                <tr key={c.id} data-testid="product-class-row">
                  <td className="acct-mono">
                    {c.code}
                    {c.is_default && " (default)"}
                    {!c.is_active && " (inactive)"}
                  </td>
                  <td>{c.description !== "" ? c.description : "—"}</td>
                  <td className="acct-num">{String(c.part_count)}</td>
                  <td className="acct-num">{`${c.mapped_slots}/7`}</td>
                  <td className="acct-mono">{c.revenue_account ?? "fallback"}</td>
                  <td className="acct-mono">{c.inventory_account ?? "fallback"}</td>
                  <td className="acct-actions">
                    {mayAdminister && (
                      <>
                        <button type="button" className="btn" onClick={() => setForm({ editing: c, key: Date.now() })}>
                          Edit
                        </button>
                        <button type="button" className="btn" onClick={() => removal.ask(c)}>
                          Remove
                        </button>
                      </>
                    )}
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      {removal.dialog}
    </section>
  );
}
