// The ledger's reports: trial balance, profit and loss, balance sheet, account register and cash flow.
// Figures come from the back end as they are; the tables only align, total and mark them.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { invoke } from "../lib/bridge";
import { toCents } from "../lib/money";
import type { BalanceSheetLine, CashFlowStatement, IncomeStatementLine } from "./commands";
import { useAccountingStore } from "./accountingStore";
import { Amount, DateField, EmptyRow, ErrorLine, PositiveAmount, PrintButton, useRunner } from "./ledgerWidgets";
import { DEFAULT_RANGE } from "./ledgerFormat";

function Verdict({ balanced, waiting }: { balanced: boolean; waiting: number | null }) {
  return (
    <>
      {balanced ? <strong className="acct-ok">✓ Balanced</strong> : <strong className="acct-bad">✗ Out of Balance</strong>}
      {waiting != null && waiting > 0 && (
        <span className="acct-bad" data-testid="documents-waiting">
          {waiting} {waiting === 1 ? "document is" : "documents are"} not in the ledger yet — Sync GL posts them or says why
        </span>
      )}
    </>
  );
}

/** A printable statement: its title and period line above the figures. */
function Statement({ title, period, testId, children }: { title: string; period: string; testId: string; children: ReactNode }) {
  return (
    <section className="card acct-statement" data-testid={testId}>
      <div className="acct-statement__head">
        <div className="card-header">{title}</div>
        <div className="acct-muted">{period}</div>
      </div>
      {children}
    </section>
  );
}

export function TrialBalanceTab() {
  const tb = useAccountingStore((s) => s.trialBalance);
  const fetchTrialBalance = useAccountingStore((s) => s.fetchTrialBalance);
  const [asOf, setAsOf] = useState(DEFAULT_RANGE.today);
  useEffect(() => {
    void fetchTrialBalance(asOf);
   
  }, [fetchTrialBalance]);

  return (
    <div className="acct-tab" data-testid="acct-tab-tb">
      <div className="acct-toolbar">
        <DateField label="As of" value={asOf} onChange={setAsOf} />
        <button type="button" className="btn" onClick={() => void fetchTrialBalance(asOf)}>
          Run
        </button>
        {tb && <Verdict balanced={tb.is_balanced} waiting={tb.documents_waiting} />}
        <PrintButton />
      </div>
      {tb && (() => {
        // Each account's net side in whole cents: what its debits exceed its credits by, or the other way round.
        // The Totals row adds up exactly these figures, so it equals the rows shown above it.
        const nets = tb.lines.map((l) => toCents(l.total_debits - l.total_credits));
        const debitTotal = nets.reduce((sum, n) => sum + Math.max(n, 0), 0) / 100;
        const creditTotal = nets.reduce((sum, n) => sum + Math.max(-n, 0), 0) / 100;
        return (
        <Statement title="Trial Balance" period={`As of ${tb.as_of}`} testId="trial-balance">
          <table className="acct-table acct-report">
            <thead>
              <tr>
                <th>Account</th>
                <th>Name</th>
                <th>Type</th>
                <th className="acct-num">Debit</th>
                <th className="acct-num">Credit</th>
              </tr>
            </thead>
            <tbody>
              {tb.lines.map((l, i) => {
                const net = nets[i] / 100;
                return (
                  <tr key={l.account_number} data-testid="tb-row">
                    <td className="acct-mono">{l.account_number}</td>
                    <td>{l.account_name}</td>
                    <td>{l.account_type}</td>
                    <td className="acct-num">
                      <PositiveAmount value={net} />
                    </td>
                    <td className="acct-num">
                      <PositiveAmount value={-net} />
                    </td>
                  </tr>
                );
              })}
            </tbody>
            <tfoot>
              <tr className="acct-total" data-testid="tb-totals">
                <td colSpan={3}>Totals</td>
                <td className="acct-num">
                  <Amount value={debitTotal} />
                </td>
                <td className="acct-num">
                  <Amount value={creditTotal} />
                </td>
              </tr>
            </tfoot>
          </table>
        </Statement>
        );
      })()}
    </div>
  );
}

function Line({ label, value, kind, testId }: { label: string; value: number; kind?: "total" | "grand"; testId?: string }) {
  return (
    <tr className={kind === "grand" ? "acct-grand" : kind === "total" ? "acct-total" : undefined} data-testid={testId}>
      <td>{label}</td>
      <td className="acct-num">
        <Amount value={value} />
      </td>
    </tr>
  );
}

function Section({ title, lines, total }: { title: string; lines: IncomeStatementLine[]; total: number }) {
  return (
    <>
      <tr className="acct-section">
        <th colSpan={2}>{title}</th>
      </tr>
      {lines.map((l) => (
        <Line key={l.account_number} label={`${l.account_number} ${l.account_name}`} value={l.amount} />
      ))}
      <Line label={`Total ${title}`} value={total} kind="total" />
    </>
  );
}

export function IncomeStatementTab() {
  const is = useAccountingStore((s) => s.incomeStatement);
  const fetchIncomeStatement = useAccountingStore((s) => s.fetchIncomeStatement);
  const [from, setFrom] = useState(DEFAULT_RANGE.startOfYear);
  const [to, setTo] = useState(DEFAULT_RANGE.today);
  useEffect(() => {
    void fetchIncomeStatement(from, to);
  }, [fetchIncomeStatement]);

  return (
    <div className="acct-tab" data-testid="acct-tab-pl">
      <div className="acct-toolbar">
        <DateField label="From" value={from} onChange={setFrom} />
        <DateField label="To" value={to} onChange={setTo} />
        <button type="button" className="btn" onClick={() => void fetchIncomeStatement(from, to)}>
          Run
        </button>
        <PrintButton />
      </div>
      {is && (
        <Statement title="Profit & Loss" period={`${is.from_date} to ${is.to_date}`} testId="income-statement">
          <table className="acct-table acct-report">
            <tbody>
              <Section title="Revenue" lines={is.revenue} total={is.total_revenue} />
              <Section title="Cost of Goods Sold" lines={is.cogs} total={is.total_cogs} />
              <Line label="Gross Profit" value={is.gross_profit} kind="grand" />
              <Section title="Operating Expenses" lines={is.expenses} total={is.total_expenses} />
              <Line label="Net Income" value={is.net_income} kind="grand" testId="pl-net-income" />
            </tbody>
          </table>
        </Statement>
      )}
    </div>
  );
}

function BalanceCard({ title, lines, children }: { title: string; lines: BalanceSheetLine[]; children: ReactNode }) {
  return (
    <div className="acct-bs-card" aria-label={title}>
      <table className="acct-table acct-report">
        <tbody>
          <tr className="acct-section">
            <th colSpan={2}>{title}</th>
          </tr>
          {lines.map((l) => (
            <Line key={l.account_number} label={`${l.account_number} ${l.account_name}`} value={l.balance} />
          ))}
          {children}
        </tbody>
      </table>
    </div>
  );
}

export function BalanceSheetTab() {
  const bs = useAccountingStore((s) => s.balanceSheet);
  const fetchBalanceSheet = useAccountingStore((s) => s.fetchBalanceSheet);
  const [asOf, setAsOf] = useState(DEFAULT_RANGE.today);
  useEffect(() => {
    void fetchBalanceSheet(asOf);
  }, [fetchBalanceSheet]);

  return (
    <div className="acct-tab" data-testid="acct-tab-bs">
      <div className="acct-toolbar">
        <DateField label="As of" value={asOf} onChange={setAsOf} />
        <button type="button" className="btn" onClick={() => void fetchBalanceSheet(asOf)}>
          Run
        </button>
        {bs && <Verdict balanced={bs.is_balanced} waiting={bs.documents_waiting} />}
        <PrintButton />
      </div>
      {bs && (
        <Statement title="Balance Sheet" period={`As of ${bs.as_of}`} testId="balance-sheet">
          <div className="acct-bs">
            <BalanceCard title="Assets" lines={bs.assets}>
              <Line label="Total" value={bs.total_assets} kind="total" />
            </BalanceCard>
            <BalanceCard title="Liabilities" lines={bs.liabilities}>
              <Line label="Total" value={bs.total_liabilities} kind="total" />
            </BalanceCard>
            <BalanceCard title="Equity" lines={bs.equity}>
              {/* The equity accounts' own total; the year's income to date is added below it. */}
              <Line label="Total" value={bs.total_equity - bs.net_income_ytd} kind="total" />
              <Line label="Net Income YTD" value={bs.net_income_ytd} />
              <Line label="Total Equity" value={bs.total_equity} kind="grand" />
            </BalanceCard>
          </div>
          <div className="acct-bs-total" data-testid="bs-total">
            Total Liabilities & Equity: <Amount value={bs.total_liabilities_and_equity} bold />
          </div>
        </Statement>
      )}
    </div>
  );
}

export function RegisterTab() {
  const accounts = useAccountingStore((s) => s.accounts);
  const register = useAccountingStore((s) => s.register);
  const fetchAccounts = useAccountingStore((s) => s.fetchAccounts);
  const fetchRegister = useAccountingStore((s) => s.fetchRegister);
  const [accountId, setAccountId] = useState("");
  const [from, setFrom] = useState(DEFAULT_RANGE.startOfYear);
  const [to, setTo] = useState(DEFAULT_RANGE.today);
  const [ranFor, setRanFor] = useState("");
  useEffect(() => {
    void fetchAccounts(false);
  }, [fetchAccounts]);

  const run = async () => {
    await fetchRegister(accountId, from, to);
    setRanFor(accountId);
  };
  const shown = accountId !== "" && ranFor === accountId ? (register ?? []) : [];
  const account = accounts.find((a) => a.id === accountId);

  return (
    <div className="acct-tab" data-testid="acct-tab-register">
      <div className="acct-toolbar">
        <select aria-label="Account" value={accountId} onChange={(e) => setAccountId(e.target.value)}>
          <option value="">— Select account —</option>
          {accounts.map((a) => (
            <option key={a.id} value={a.id}>
              {a.account_number} {a.name}
            </option>
          ))}
        </select>
        <DateField label="From" value={from} onChange={setFrom} />
        <DateField label="To" value={to} onChange={setTo} />
        <button type="button" className="btn" disabled={accountId === ""} onClick={() => void run()}>
          Run
        </button>
        <PrintButton />
      </div>
      {accountId !== "" && (
        <Statement title={account ? `Register — ${account.account_number} ${account.name}` : "Register"} period={`${from || "…"} to ${to || "…"}`} testId="register">
          <table className="acct-table acct-report">
            <thead>
              <tr>
                <th>Number</th>
                <th>Date</th>
                <th>Description</th>
                <th className="acct-num">Debit</th>
                <th className="acct-num">Credit</th>
                <th className="acct-num">Balance</th>
              </tr>
            </thead>
            <tbody>
              {shown.length === 0 ? (
                <EmptyRow span={6} text="No transactions for selected account in this date range." />
              ) : (
                shown.map((l, i) => (
                  <tr key={i} data-testid="register-row">
                    <td className="acct-mono">{l.entry_number}</td>
                    <td>{l.entry_date}</td>
                    <td>{l.description}</td>
                    <td className="acct-num">
                      <PositiveAmount value={l.debit} />
                    </td>
                    <td className="acct-num">
                      <PositiveAmount value={l.credit} />
                    </td>
                    <td className="acct-num">
                      <Amount value={l.running_balance} />
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </Statement>
      )}
    </div>
  );
}

function CashLine({ label, value, kind, note }: { label: string; value?: number; kind?: "total" | "grand"; note?: boolean }) {
  return (
    <tr className={note ? "acct-note" : kind === "grand" ? "acct-grand" : kind === "total" ? "acct-total" : undefined}>
      <td colSpan={note ? 2 : 1}>{label}</td>
      {!note && (
        <td className="acct-num">
          <Amount value={value} />
        </td>
      )}
    </tr>
  );
}

export function CashFlowTab() {
  const [from, setFrom] = useState(DEFAULT_RANGE.startOfYear);
  const [to, setTo] = useState(DEFAULT_RANGE.today);
  const [cf, setCf] = useState<CashFlowStatement | null>(null);
  const runner = useRunner();
  const { busy: loading, error } = runner;
  const lastRange = useRef({ from: DEFAULT_RANGE.startOfYear, to: DEFAULT_RANGE.today });
  const run = (f: string, t: string) => {
    lastRange.current = { from: f, to: t };
    return runner.run(async () => setCf(await invoke("cash_flow_statement", { from: f, to: t })));
  };
  useEffect(() => {
    void run(DEFAULT_RANGE.startOfYear, DEFAULT_RANGE.today);
  }, []);
  // A posting made from this screen runs the statement again for the range it shows.
  const revision = useAccountingStore((s) => s.ledgerRevision);
  const shownRevision = useRef(revision);
  useEffect(() => {
    if (shownRevision.current === revision) return;
    shownRevision.current = revision;
    void run(lastRange.current.from, lastRange.current.to);
  }, [revision]);

  return (
    <div className="acct-tab" data-testid="acct-tab-cf">
      <div className="acct-toolbar">
        <DateField label="From" value={from} onChange={setFrom} />
        <DateField label="To" value={to} onChange={setTo} />
        <button type="button" className="btn" disabled={loading} onClick={() => void run(from, to)}>
          {loading ? "Loading..." : "Run"}
        </button>
        <PrintButton />
      </div>
      <ErrorLine text={error} />
      {cf && (
        <Statement title="Cash Flow Statement" period={`${cf.from_date} to ${cf.to_date}`} testId="cash-flow">
          <table className="acct-table acct-report">
            <tbody>
              <tr className="acct-section">
                <th colSpan={2}>Operating Activities</th>
              </tr>
              <CashLine label="Cash received from customers" value={cf.cash_from_customers} />
              <CashLine label="Cash paid to vendors" value={cf.cash_to_vendors} />
              <CashLine label="Other operating (manual JEs)" value={cf.other_operating} />
              <CashLine label="Net Operating Cash Flow" value={cf.net_operating} kind="total" />
              <tr className="acct-section">
                <th colSpan={2}>Investing Activities</th>
              </tr>
              {cf.net_investing === 0 ? (
                <CashLine label="No activity — post JEs against fixed asset accounts (1500–1999) to populate" note />
              ) : (
                <CashLine label="Net cash from investing" value={cf.net_investing} />
              )}
              <CashLine label="Net Investing Cash Flow" value={cf.net_investing} kind="total" />
              <tr className="acct-section">
                <th colSpan={2}>Financing Activities</th>
              </tr>
              {cf.net_financing === 0 ? (
                <CashLine label="No activity — post JEs against long-term debt or equity accounts (2500–3999) to populate" note />
              ) : (
                <CashLine label="Net cash from financing" value={cf.net_financing} />
              )}
              <CashLine label="Net Financing Cash Flow" value={cf.net_financing} kind="total" />
              <CashLine label="Net Change in Cash" value={cf.net_change} kind="grand" />
              <CashLine label="Beginning Cash Balance" value={cf.beginning_cash} />
              <CashLine label="Ending Cash Balance" value={cf.ending_cash} kind="grand" />
            </tbody>
          </table>
          <p className="acct-muted acct-footnote">Operating cash flows derived from recorded invoice payments and vendor bill payments.</p>
        </Statement>
      )}
    </div>
  );
}
