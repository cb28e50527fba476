// The general ledger's screen: the back-posting control above eight tabs.
import { useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import { useCanAdminister } from "../access/permissions";
import type { GlSyncFailure, GlSyncResult } from "./commands";
import { useAccountingStore } from "./accountingStore";
import { AccountsTab } from "./AccountsTab";
import { ErrorLine } from "./ledgerWidgets";
import { JournalTab } from "./JournalTab";
import { PeriodsTab } from "./PeriodsTab";
import { BalanceSheetTab, CashFlowTab, IncomeStatementTab, RegisterTab, TrialBalanceTab } from "./StatementTabs";
import "./accounting.css";

export const ACCOUNTING_TABS = [
  { id: "coa", label: "Chart of Accounts" },
  { id: "je", label: "Journal Entries" },
  { id: "tb", label: "Trial Balance" },
  { id: "pl", label: "P&L" },
  { id: "bs", label: "Balance Sheet" },
  { id: "register", label: "Register" },
  { id: "cf", label: "Cash Flow" },
  { id: "periods", label: "Fiscal Periods" },
] as const;
type TabId = (typeof ACCOUNTING_TABS)[number]["id"];

/** The line beside "Sync GL" after a run. */
export function syncSummary(r: GlSyncResult): string {
  return `Synced: ${r.total_entries_created} new entries (${r.invoices_posted} inv, ${r.payments_posted} pay, ${r.bills_posted} bills, ${r.po_receipts_posted} PO recv)`;
}

/** What a document the back-posting could not post is, in the words of the screens that make it. */
const DOCUMENT_KINDS: Record<string, string> = {
  invoice: "Invoice",
  invoice_payment: "Invoice payment",
  vendor_bill: "Vendor bill",
  bill_payment: "Bill payment",
  po_receipt: "PO receipt",
  inv_issue: "Stock issue",
};

/** "N documents could not be posted": each document with the ledger's reason, and the way out. */
function NotPosted({ failed }: { failed: GlSyncFailure[] }) {
  const n = failed.length;
  return (
    <section className="card acct-not-posted" role="region" aria-label="Documents not posted" data-testid="not-posted">
      <div className="card-header acct-bad">
        {n} {n === 1 ? "document" : "documents"} could not be posted
      </div>
      <table className="acct-table">
        <thead>
          <tr>
            <th>Document</th>
            <th>Number</th>
            <th>Reason</th>
          </tr>
        </thead>
        <tbody>
          {failed.map((f) => (
            <tr key={`${f.source_type}:${f.source_id}`} data-testid="not-posted-row">
              <td>{DOCUMENT_KINDS[f.source_type] ?? f.source_type}</td>
              <td className="acct-mono">{f.number}</td>
              <td>{f.error}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <p className="acct-muted" data-testid="not-posted-way-out">
        They stay out of the ledger until they can be posted: unlock the month on the Fiscal Periods tab, or change
        the document&apos;s date to an open month, then run Sync GL again.
      </p>
    </section>
  );
}

function SyncControl({ onSynced }: { onSynced: (failed: GlSyncFailure[]) => void }) {
  const [running, setRunning] = useState(false);
  const [message, setMessage] = useState<{ text: string; failed: boolean } | null>(null);
  const sync = async () => {
    setRunning(true);
    try {
      const result = await invoke("sync_gl");
      setMessage({ text: syncSummary(result), failed: false });
      onSynced(result.failed ?? []);
      if (result.total_entries_created > 0) void useAccountingStore.getState().ledgerChanged();
    } catch (e) {
      setMessage({ text: `Sync error: ${errorText(e)}`, failed: true });
    } finally {
      setRunning(false);
    }
  };
  return (
    <div className="acct-sync">
      {message && (
        <span className={message.failed ? "acct-bad" : "acct-ok"} data-testid="sync-message">
          {message.text}
        </span>
      )}
      <button type="button" className="btn btn-primary" disabled={running} onClick={() => void sync()}>
        {running ? "Syncing..." : "Sync GL"}
      </button>
    </div>
  );
}

export function AccountingScreen() {
  const [tab, setTab] = useState<TabId>("coa");
  const error = useAccountingStore((s) => s.error);
  const mayAdminister = useCanAdminister();
  const [notPosted, setNotPosted] = useState<GlSyncFailure[]>([]);

  return (
    <div className="acct-screen">
      <div className="acct-header acct-noprint">
        <h2 className="acct-header__title">Accounting</h2>
        {mayAdminister && <SyncControl onSynced={setNotPosted} />}
      </div>
      {notPosted.length > 0 && <NotPosted failed={notPosted} />}
      <div className="acct-tabs acct-noprint" role="tablist">
        {ACCOUNTING_TABS.map((t) => (
          <button key={t.id} type="button" role="tab" aria-selected={tab === t.id} className={tab === t.id ? "acct-tabs__tab acct-tabs__tab--active" : "acct-tabs__tab"} onClick={() => setTab(t.id)}>
            {t.label}
          </button>
        ))}
      </div>
      <ErrorLine text={error} />
      {tab === "coa" && <AccountsTab mayAdminister={mayAdminister} />}
      {tab === "je" && <JournalTab mayAdminister={mayAdminister} />}
      {tab === "tb" && <TrialBalanceTab />}
      {tab === "pl" && <IncomeStatementTab />}
      {tab === "bs" && <BalanceSheetTab />}
      {tab === "register" && <RegisterTab />}
      {tab === "cf" && <CashFlowTab />}
      {tab === "periods" && <PeriodsTab />}
    </div>
  );
}
