// "Sample Data" of the settings view: the full sample set (after which the company form shows the sample
// company) and a year of back-dated history for the trend views. Results show under the card's buttons.
import { useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import type { FullSampleDataSeeded, TrendDataSeeded } from "./commands";
import { useCompanyStore } from "../master_data/companyStore";
import { SettingsMessageLine, useSettingsMessage } from "../kit/settingsMessage";

export function sampleLoadedText(r: FullSampleDataSeeded): string {
  return (
    `Sample data loaded: ${r.customers_created} customers, ${r.vendors_created} vendors, ${r.parts_created} parts, ` +
    `${r.quotes_created} quotes, ${r.sales_orders_created} sales orders, ${r.invoices_created} invoices, ` +
    `${r.pos_created} POs.`
  );
}

export function trendLoadedText(r: TrendDataSeeded): string {
  return `Trend data loaded: ${r.sales_orders_created} SOs, ${r.pos_created} POs, ${r.invoices_created} invoices across 12 months.`;
}

export function SampleDataCard() {
  const report = useSettingsMessage("sample");
  const fetchCompany = useCompanyStore((s) => s.fetchCompany);
  const [running, setRunning] = useState<"none" | "sample" | "trend">("none");

  const run = async (which: "sample" | "trend") => {
    report("");
    setRunning(which);
    try {
      if (which === "sample") {
        report(sampleLoadedText(await invoke("seed_full_sample_data")));
        await fetchCompany();
      } else {
        report(trendLoadedText(await invoke("seed_trend_data")));
      }
    } catch (e) {
      report(`Error: ${errorText(e)}`);
    } finally {
      setRunning("none");
    }
  };

  return (
    <section className="card hv-settings__card" data-testid="settings-card-sample-data">
      <h3 className="hv-settings__title">Sample Data</h3>
      <p className="hv-settings__hint">
        Populate the database with realistic sample customers, vendors, parts, quotes, sales orders, invoices, and
        production board data.
      </p>
      <div className="hv-settings__row hv-settings__row--start">
        <button type="button" className="btn btn-primary" disabled={running === "sample"} onClick={() => void run("sample")}>
          {running === "sample" ? "Loading..." : "Load Sample Data"}
        </button>
        <button type="button" className="btn" disabled={running === "trend"} onClick={() => void run("trend")}>
          {running === "trend" ? "Loading..." : "Load Trend Data"}
        </button>
      </div>
      <SettingsMessageLine line="sample" />
    </section>
  );
}
