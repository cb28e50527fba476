// "Tax Rates": the list of rates with the form that adds and edits them (in percent).
import { useEffect, useState } from "react";
import { errorText } from "../lib/bridge";
import { useCanAdminister } from "../access/permissions";
import { percentToFraction, ratePercent } from "./ledgerFormat";
import { EmptyRow, ErrorLine } from "./ledgerWidgets";
import type { TaxRate } from "../master_data/commands";
import { useTaxRateStore } from "./taxRateStore";
import { toast } from "../stores/toastStore";
import "./accounting.css";

interface RateForm {
  id: string | null;
  name: string;
  percent: string;
  description: string;
}
const EMPTY_FORM: RateForm = { id: null, name: "", percent: "", description: "" };
const RATE_REFUSED = "Rate must be between 0 and 100 (e.g. 8.75 for 8.75%).";

/** The percent a stored fraction is edited as (0.0875 edits as "8.75"), without float noise, so saving an
 *  untouched rate sends it back unchanged. */
export const percentOf = (rate: number) => String(Number((rate * 100).toPrecision(12)));

/** The command input of the form, or the refusal when its rate is outside 0 to 100 %. */
export function rateInput(form: RateForm): { input: { id?: string; name?: string; rate?: number; description?: string } } | { refused: string } {
  const rate = percentToFraction(form.percent);
  if (rate === null) return { refused: RATE_REFUSED };
  const input: { id?: string; name?: string; rate?: number; description?: string } = form.id ? { id: form.id } : {};
  if (!form.id || form.name !== "") input.name = form.name;
  input.rate = rate;
  if (form.description !== "") input.description = form.description;
  return { input };
}

export function TaxRatesCard() {
  const { rates, loading, error, fetchRates, createRate, updateRate, deactivateRate } = useTaxRateStore();
  const mayAdminister = useCanAdminister();
  const [includeInactive, setIncludeInactive] = useState(false);
  const [form, setForm] = useState<RateForm | null>(null);
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    void fetchRates(includeInactive);
  }, [fetchRates, includeInactive]);

  const close = () => {
    setForm(null);
    setMessage(null);
  };

  const save = async () => {
    if (!form) return;
    const built = rateInput(form);
    if ("refused" in built) {
      setMessage(built.refused);
      return;
    }
    try {
      if (form.id) await updateRate(built.input as Parameters<typeof updateRate>[0]);
      else await createRate(built.input as Parameters<typeof createRate>[0]);
      close();
      toast.success(`Tax rate "${form.name.trim() || ratePercent(built.input.rate ?? 0)}" ${form.id ? "saved" : "created"}`);
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
    }
  };

  const deactivate = async (rate: TaxRate) => {
    setMessage(null);
    try {
      await deactivateRate(rate.id);
    } catch (e) {
      setMessage(`Error: ${errorText(e)}`);
    }
  };

  return (
    <section className="card hv-settings__card acct-settings-card" aria-label="Tax Rates" data-testid="tax-rates-card">
      <h3 className="hv-settings__title">Tax Rates</h3>
      <div className="acct-toolbar">
        <label className="acct-check">
          <input type="checkbox" checked={includeInactive} onChange={(e) => setIncludeInactive(e.target.checked)} />
          Show inactive
        </label>
        {mayAdminister && (
          <button type="button" className="btn btn-primary" onClick={() => setForm({ ...EMPTY_FORM })}>
            + Add Rate
          </button>
        )}
      </div>
      <ErrorLine text={message} />
      <ErrorLine text={error} />
      {form && (
        <div className="acct-form" data-testid="tax-rate-form">
          <div className="acct-form__grid">
            <label>
              Name
              <input placeholder="e.g. Ohio Sales Tax" value={form.name} onChange={(e) => setForm({ ...form, name: e.target.value })} />
            </label>
            <label>
              Rate (%)
              <input type="number" step={0.001} min={0} max={100} placeholder="8.75" value={form.percent} onChange={(e) => setForm({ ...form, percent: e.target.value })} />
            </label>
            <label className="acct-form__wide">
              Description (optional)
              <input placeholder="State + county combined rate" value={form.description} onChange={(e) => setForm({ ...form, description: e.target.value })} />
            </label>
          </div>
          <div className="acct-form__actions">
            <button type="button" className="btn btn-primary" disabled={form.name.trim() === "" || form.percent === ""} onClick={() => void save()}>
              {form.id ? "Save Changes" : "Create"}
            </button>
            <button type="button" className="btn" onClick={close}>
              Cancel
            </button>
          </div>
        </div>
      )}
      <div className="acct-scroll">
        <table className="acct-table">
          <thead>
            <tr>
              <th>Name</th>
              <th className="acct-num">Rate</th>
              <th>Description</th>
              <th>Status</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {rates.length === 0 ? (
              <EmptyRow span={5} text={loading ? "Loading..." : "No tax rates yet. Add one to apply tax to invoices and quotes."} />
            ) : (
              rates.map((r) => (
                <tr key={r.id} data-testid="tax-rate-row">
                  <td>{r.name}</td>
                  <td className="acct-num acct-amount">{ratePercent(r.rate)}</td>
                  <td>{r.description || "—"}</td>
                  <td>
                    <span className={r.is_active ? "acct-badge" : "acct-badge acct-badge--inactive"}>{r.is_active ? "Active" : "Inactive"}</span>
                  </td>
                  <td className="acct-actions">
                    {mayAdminister && (
                      <>
                        <button type="button" className="btn" onClick={() => setForm({ id: r.id, name: r.name, percent: percentOf(r.rate), description: r.description ?? "" })}>
                          Edit
                        </button>
                        {r.is_active && (
                          <button type="button" className="btn" onClick={() => void deactivate(r)}>
                            Deactivate
                          </button>
                        )}
                      </>
                    )}
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </section>
  );
}
