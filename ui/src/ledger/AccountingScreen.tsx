// The general ledger's screen: the back-posting control above eight tabs.
import { useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import { useCanAdminister } from "../access/permissions";
import type { GlSyncResult } from "./commands";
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

function SyncControl() {
  const [running, setRunning] = useState(false);
  const [message, setMessage] = useState<{ text: string; failed: boolean } | null>(null);
  const sync = async () => {
    setRunning(true);
    try {
      setMessage({ text: syncSummary(await invoke("sync_gl")), failed: false });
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

  return (
    <div className="acct-screen">
      <div className="acct-header acct-noprint">
        <h2 className="acct-header__title">Accounting</h2>
        {mayAdminister && <SyncControl />}
      </div>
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
