// The "Export Data" card of the settings view: one button per export. Each runs its export command and opens
// the written file; a failure of either step shows on the data message line.
import { useState } from "react";
import { exportAndOpen, type ExportCommand } from "../../lib/exportFile";
import { useSettingsMessage } from "../../kit/settingsMessage";
import "./dataExchange.css";

export const EXPORT_KEYS = [
  "customers",
  "vendors",
  "parts",
  "sales_orders",
  "invoices",
  "native_pos",
  "work_orders",
  "boms",
  "journal_entries",
  "quickbooks_iif",
] as const;

export type ExportKey = (typeof EXPORT_KEYS)[number];

const EXPORT_COMMANDS: Record<ExportKey, ExportCommand> = {
  customers: "export_customers_csv",
  vendors: "export_vendors_csv",
  parts: "export_parts_csv",
  sales_orders: "export_sales_orders_csv",
  invoices: "export_invoices_csv",
  native_pos: "export_native_pos_csv",
  work_orders: "export_work_orders_csv",
  boms: "export_boms_csv",
  journal_entries: "export_journal_entries_csv",
  quickbooks_iif: "export_quickbooks_iif",
};

export function exportCommand(key: ExportKey): ExportCommand {
  return EXPORT_COMMANDS[key];
}

/** The keys whose words are not their list's name: the purchase orders to vendors, the BOMs, QuickBooks. */
const EXPORT_NAMES: Partial<Record<ExportKey, string>> = { native_pos: "Purchase Orders", boms: "BOMs", quickbooks_iif: "QuickBooks IIF" };

/** "Export " and the list's name: the key with its first underscore made a space and each word capitalised. */
export function exportLabel(key: ExportKey): string {
  const words = EXPORT_NAMES[key] ?? key.replace("_", " ").replace(/\b\w/g, (c) => c.toUpperCase());
  return `Export ${words}`;
}

export function ExportDataCard() {
  const report = useSettingsMessage("data");
  const [running, setRunning] = useState<ReadonlySet<ExportKey>>(new Set());

  const run = async (key: ExportKey) => {
    report("");
    setRunning((s) => new Set(s).add(key));
    await exportAndOpen(exportCommand(key), (message) => report(`Export error: ${message}`));
    setRunning((s) => {
      const next = new Set(s);
      next.delete(key);
      return next;
    });
  };

  return (
    <section className="card hv-settings__card" data-testid="settings-card-export-data">
      <h3 className="hv-settings__title">Export Data</h3>
      <div className="hv-exchange__exports">
        {EXPORT_KEYS.map((key) => (
          <button
            key={key}
            type="button"
            className="btn"
            disabled={running.has(key)}
            onClick={() => void run(key)}
            data-testid={`export-${key}`}
          >
            {running.has(key) ? "..." : exportLabel(key)}
          </button>
        ))}
      </div>
    </section>
  );
}
