// The chart of accounts: grouped by type, with the inactive switch and the new-account card.
import { useEffect, useState } from "react";
import type { Account } from "./commands";
import { useAccountingStore } from "./accountingStore";
import { ErrorLine, useRunner } from "./ledgerWidgets";

export const ACCOUNT_TYPES = ["asset", "liability", "equity", "revenue", "cogs", "expense"] as const;

/** The normal balance that a type suggests. */
export function normalBalanceOf(type: string): "debit" | "credit" {
  return type === "asset" || type === "cogs" || type === "expense" ? "debit" : "credit";
}

function NewAccountCard({ onClose, onCreated }: { onClose(): void; onCreated(): void }) {
  const createAccount = useAccountingStore((s) => s.createAccount);
  const [accountNumber, setNumber] = useState("");
  const [name, setName] = useState("");
  const [accountType, setType] = useState<string>("asset");
  const [normalBalance, setNormal] = useState<string>("debit");
  const [description, setDescription] = useState("");
  const { busy: saving, error, run } = useRunner();

  const create = async () => {
    if (!(await run(() => createAccount({ accountNumber, name, accountType, normalBalance, description })))) return;
    setNumber("");
    setName("");
    setType("asset");
    setNormal("debit");
    setDescription("");
    onCreated();
  };

  return (
    <section className="card acct-form" aria-label="New Account">
      <div className="card-header">New Account</div>
      <ErrorLine text={error} />
      <div className="acct-form__grid">
        <label>
          Number
          <input value={accountNumber} onChange={(e) => setNumber(e.target.value)} />
        </label>
        <label>
          Name
          <input value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <label>
          Type
          <select
            value={accountType}
            onChange={(e) => {
              setType(e.target.value);
              setNormal(normalBalanceOf(e.target.value));
            }}
          >
            {ACCOUNT_TYPES.map((t) => (
              <option key={t} value={t}>
                {t}
              </option>
            ))}
          </select>
        </label>
        <label>
          Normal balance
          <select value={normalBalance} onChange={(e) => setNormal(e.target.value)}>
            <option value="debit">Debit</option>
            <option value="credit">Credit</option>
          </select>
        </label>
        <label className="acct-form__wide">
          Description (optional)
          <input value={description} onChange={(e) => setDescription(e.target.value)} />
        </label>
      </div>
      <div className="acct-form__actions">
        <button type="button" className="btn btn-primary" disabled={saving || accountNumber === "" || name === ""} onClick={() => void create()}>
          {saving ? "Saving..." : "Create"}
        </button>
        <button type="button" className="btn" onClick={onClose}>
          Cancel
        </button>
      </div>
    </section>
  );
}

export function AccountsTab({ mayAdminister }: { mayAdminister: boolean }) {
  const accounts = useAccountingStore((s) => s.accounts);
  const fetchAccounts = useAccountingStore((s) => s.fetchAccounts);
  const [includeInactive, setIncludeInactive] = useState(false);
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    void fetchAccounts(includeInactive);
  }, [fetchAccounts, includeInactive]);

  const groups = ACCOUNT_TYPES.map((type) => ({ type, rows: accounts.filter((a) => a.account_type === type) })).filter((g) => g.rows.length > 0);

  return (
    <div className="acct-tab" data-testid="acct-tab-coa">
      <div className="acct-toolbar">
        <label className="acct-check">
          <input type="checkbox" checked={includeInactive} onChange={(e) => setIncludeInactive(e.target.checked)} />
          Show inactive
        </label>
        {mayAdminister && (
          <button type="button" className="btn btn-primary" data-new-record onClick={() => setCreating(true)}>
            + New Account
          </button>
        )}
      </div>
      {creating && (
        <NewAccountCard
          onClose={() => setCreating(false)}
          onCreated={() => {
            setCreating(false);
            void fetchAccounts(includeInactive);
          }}
        />
      )}
      {groups.map((g) => (
        <section key={g.type} className="card acct-group" aria-label={g.type}>
          <div className="card-header">{g.type.toUpperCase()}</div>
          <table className="acct-table">
            <thead>
              <tr>
                <th>Number</th>
                <th>Name</th>
                <th>Normal</th>
                <th>Description</th>
                <th>Status</th>
              </tr>
            </thead>
            <tbody>
              {g.rows.map((a: Account) => (
                <tr key={a.id} data-testid="account-row" className={a.is_active ? undefined : "acct-inactive"}>
                  <td className="acct-mono">{a.account_number}</td>
                  <td>
                    {a.name}
                    {a.is_system && <span className="acct-tag">system</span>}
                  </td>
                  <td>{a.normal_balance}</td>
                  <td>{a.description || "—"}</td>
                  <td>{a.is_active ? "Active" : "Inactive"}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </section>
      ))}
    </div>
  );
}
