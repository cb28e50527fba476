// Journal entries: the dated list, one entry's detail, and the manual-entry card.
import { useEffect, useState } from "react";
import type { JournalEntryDetail } from "./commands";
import { toast } from "../stores/toastStore";
import { useAccountingStore } from "./accountingStore";
import { Amount, DateField, EmptyRow, ErrorLine, PositiveAmount, useRunner } from "./ledgerWidgets";
import { DEFAULT_RANGE, emptyLine, entryTotals, fieldNumber, money, sourceWords, type EntryLine } from "./ledgerFormat";

const sourceOf = sourceWords;

function EntryDetail({ detail, onClose }: { detail: JournalEntryDetail; onClose(): void }) {
  return (
    <section className="card acct-detail" data-testid="je-detail">
      <div className="acct-card-head">
        <div className="card-header">
          {detail.entry_number} — {detail.description}
        </div>
        <button type="button" className="btn" aria-label="Close" onClick={onClose}>
          ×
        </button>
      </div>
      <div className="acct-muted">
        {detail.entry_date} · {sourceOf(detail.source_type)}
      </div>
      <table className="acct-table">
        <thead>
          <tr>
            <th>Account</th>
            <th className="acct-num">Debit</th>
            <th className="acct-num">Credit</th>
            <th>Memo</th>
          </tr>
        </thead>
        <tbody>
          {detail.lines.map((l, i) => (
            <tr key={i} data-testid="je-detail-line">
              <td>
                {l.account_number} {l.account_name}
              </td>
              <td className="acct-num">
                <PositiveAmount value={l.debit} />
              </td>
              <td className="acct-num">
                <PositiveAmount value={l.credit} />
              </td>
              <td>{l.description ?? ""}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

export function ManualEntryCard({ onClose, onPosted }: { onClose(): void; onPosted(id: string | null): void }) {
  const accounts = useAccountingStore((s) => s.accounts);
  const postManualEntry = useAccountingStore((s) => s.postManualEntry);
  const [entryDate, setEntryDate] = useState(DEFAULT_RANGE.today);
  const [description, setDescription] = useState("");
  const [lines, setLines] = useState<EntryLine[]>([emptyLine(), emptyLine()]);
  const { busy: saving, error, run } = useRunner();
  const totals = entryTotals(lines);

  const edit = (i: number, field: keyof EntryLine, value: string) => setLines((ls) => ls.map((l, j) => (j === i ? { ...l, [field]: value } : l)));

  const post = async () => {
    const entry = {
      entryDate,
      description,
      lines: lines.map((l) => ({ account_id: l.account_id, debit: fieldNumber(l.debit), credit: fieldNumber(l.credit), description: l.description })),
    };
    let id: string | null = null;
    if (!(await run(async () => (id = await postManualEntry(entry))))) return;
    setLines([emptyLine(), emptyLine()]);
    setDescription("");
    onPosted(id);
  };

  return (
    <section className="card acct-form" aria-label="Manual Journal Entry">
      <div className="acct-card-head">
        <div className="card-header">Manual Journal Entry</div>
        <button type="button" className="btn" onClick={onClose}>
          Cancel
        </button>
      </div>
      <ErrorLine text={error} />
      <div className="acct-form__grid">
        <label>
          Date
          <input type="date" value={entryDate} onChange={(e) => setEntryDate(e.target.value)} />
        </label>
        <label className="acct-form__wide">
          Description
          <input placeholder="Memo" value={description} onChange={(e) => setDescription(e.target.value)} />
        </label>
      </div>
      <table className="acct-table acct-je-lines">
        <thead>
          <tr>
            <th>Account</th>
            <th className="acct-num">Debit</th>
            <th className="acct-num">Credit</th>
            <th>Memo</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {lines.map((l, i) => (
            <tr key={i} data-testid="je-line">
              <td>
                <select aria-label={`Line ${i + 1} account`} value={l.account_id} onChange={(e) => edit(i, "account_id", e.target.value)}>
                  <option value="">— Select —</option>
                  {accounts.map((a) => (
                    <option key={a.id} value={a.id}>
                      {a.account_number} {a.name}
                    </option>
                  ))}
                </select>
              </td>
              <td className="acct-num">
                <input aria-label={`Line ${i + 1} debit`} type="number" min={0} step={0.01} value={l.debit} onChange={(e) => edit(i, "debit", e.target.value)} />
              </td>
              <td className="acct-num">
                <input aria-label={`Line ${i + 1} credit`} type="number" min={0} step={0.01} value={l.credit} onChange={(e) => edit(i, "credit", e.target.value)} />
              </td>
              <td>
                <input aria-label={`Line ${i + 1} memo`} value={l.description} onChange={(e) => edit(i, "description", e.target.value)} />
              </td>
              <td>
                {lines.length > 2 && (
                  <button type="button" className="btn" aria-label={`Remove line ${i + 1}`} onClick={() => setLines((ls) => ls.filter((_, j) => j !== i))}>
                    ×
                  </button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr className={totals.balanced ? "acct-ok" : "acct-bad"} data-testid="je-totals">
            <td>Total</td>
            <td className="acct-num">{money(totals.debits)}</td>
            <td className="acct-num">{money(totals.credits)}</td>
            <td colSpan={2} />
          </tr>
        </tfoot>
      </table>
      <div className="acct-form__actions">
        <button type="button" className="btn" onClick={() => setLines((ls) => [...ls, emptyLine()])}>
          + Line
        </button>
        <button type="button" className="btn btn-primary" disabled={saving || !totals.balanced || description === ""} onClick={() => void post()}>
          {saving ? "Saving..." : "Post Entry"}
        </button>
        {!totals.balanced && <span className="acct-bad">Entry must balance</span>}
      </div>
    </section>
  );
}

export function JournalTab({ mayAdminister }: { mayAdminister: boolean }) {
  const entries = useAccountingStore((s) => s.entries);
  const detail = useAccountingStore((s) => s.detail);
  const fetchEntries = useAccountingStore((s) => s.fetchEntries);
  const fetchDetail = useAccountingStore((s) => s.fetchDetail);
  const closeDetail = useAccountingStore((s) => s.closeDetail);
  const fetchAccounts = useAccountingStore((s) => s.fetchAccounts);
  const [from, setFrom] = useState(DEFAULT_RANGE.startOfYear);
  const [to, setTo] = useState(DEFAULT_RANGE.today);
  const [entering, setEntering] = useState(false);

  useEffect(() => {
    void fetchEntries(from, to);
    // Fetched on opening; later only on "Filter".
  }, [fetchEntries]);

  const openEntryCard = () => {
    void fetchAccounts(false);
    setEntering(true);
  };

  return (
    <div className="acct-tab" data-testid="acct-tab-je">
      <div className="acct-toolbar">
        <DateField label="From" value={from} onChange={setFrom} />
        <DateField label="To" value={to} onChange={setTo} />
        <button type="button" className="btn" onClick={() => void fetchEntries(from, to)}>
          Filter
        </button>
        {mayAdminister && (
          <button type="button" className="btn btn-primary" data-new-record onClick={openEntryCard}>
            + Manual JE
          </button>
        )}
      </div>
      {entering && (
        <ManualEntryCard
          onClose={() => setEntering(false)}
          onPosted={(id) => {
            setEntering(false);
            toast.success("Journal entry posted");
            void fetchEntries(from, to);
            // The posted entry is the one shown.
            if (id) void fetchDetail(id);
          }}
        />
      )}
      {detail && <EntryDetail detail={detail} onClose={closeDetail} />}
      <section className="card">
        <table className="acct-table acct-clickable">
          <thead>
            <tr>
              <th>Number</th>
              <th>Date</th>
              <th>Description</th>
              <th>Source</th>
              <th className="acct-num">Debits</th>
            </tr>
          </thead>
          <tbody>
            {entries.length === 0 ? (
              <EmptyRow span={5} text='No entries. Click "Sync GL" to post transactions.' />
            ) : (
              entries.map((e) => (
                <tr key={e.id} data-testid="je-row" onClick={() => void fetchDetail(e.id)}>
                  <td className="acct-mono">{e.entry_number}</td>
                  <td>{e.entry_date}</td>
                  <td>{e.description}</td>
                  <td>{sourceOf(e.source_type)}</td>
                  <td className="acct-num">
                    <Amount value={e.total_debits} />
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </section>
    </div>
  );
}
