// "Report an Issue": the user's own words go into a diagnostic bundle written on this machine, whose folder
// is then opened so the file can be attached to an e-mail (in a browser, downloaded).
import { useState } from "react";
import { errorText, inDesktopWindow, invoke } from "../../lib/bridge";
import { savedFileAddress } from "../../lib/opening";
import { fileNameOf } from "../backup/backupPrompt";
import type { BundleInfo } from "../commands";
import { bundleSize, folderOf } from "./diagnosticsFormat";

export const SUPPORT_ADDRESS = "support@quorvalinde.example";

/** The bundle's description from the three fields; empty optional ones read "(not provided)". */
export function bundleDescription(doing: string, happened: string, expected: string): string {
  return [
    "WHAT I WAS DOING:",
    doing.trim() || "(not provided)",
    "",
    "WHAT HAPPENED:",
    happened.trim(),
    "",
    "WHAT I EXPECTED:",
    expected.trim() || "(not provided)",
  ].join("\n");
}

const FIELDS = [
  { key: "doing", label: "What were you doing?", placeholder: "e.g. Creating a new sales order and adding parts", rows: 1 },
  { key: "happened", label: "What happened? (required)", placeholder: "e.g. The Save button did nothing, no error message", rows: 3 },
  { key: "expected", label: "What did you expect?", placeholder: "e.g. The order should save and open its detail pane", rows: 1 },
] as const;

type FieldKey = (typeof FIELDS)[number]["key"];

export function ReportIssueCard() {
  const [texts, setTexts] = useState<Record<FieldKey, string>>({ doing: "", happened: "", expected: "" });
  const [busy, setBusy] = useState(false);
  const [bundle, setBundle] = useState<BundleInfo | null>(null);
  const [error, setError] = useState("");

  const generate = async () => {
    setBundle(null);
    setError("");
    setBusy(true);
    try {
      const info = await invoke("collect_diagnostic_bundle", {
        description: bundleDescription(texts.doing, texts.happened, texts.expected),
      });
      setBundle(info);
      // Only the window can show a folder of this machine; a browser downloads the bundle instead.
      if (inDesktopWindow()) invoke("open_file", { path: folderOf(info.path) }).catch(() => undefined);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const copyAddress = () => {
    void navigator.clipboard?.writeText(SUPPORT_ADDRESS).catch(() => undefined);
  };

  return (
    <section className="card hv-diag__report" data-testid="diag-report">
      <div className="hv-diag__card-title">
        <span>Report an Issue</span>
        <span className="hv-diag__note">Runs locally — no network calls</span>
      </div>
      <p className="hv-diag__text">
        Describe what happened. We&apos;ll build a diagnostic zip with app info, recent logs, and a health snapshot — no
        customer data, no database contents. Email it to{" "}
        <button type="button" className="hv-diag__link" title="Copy to clipboard" onClick={copyAddress}>
          {SUPPORT_ADDRESS}
        </button>
        .
      </p>
      {FIELDS.map((f) => (
        <label key={f.key} className="hv-field hv-diag__field">
          <span>
            {f.label}
            {f.key === "happened" && <span className="hv-diag__required"> *</span>}
          </span>
          <textarea
            rows={f.rows}
            placeholder={f.placeholder}
            value={texts[f.key]}
            onChange={(e) => setTexts((t) => ({ ...t, [f.key]: e.target.value }))}
            data-testid={`diag-report-${f.key}`}
          />
        </label>
      ))}
      <div className="hv-diag__report-actions">
        <button
          type="button"
          className="btn btn-primary"
          disabled={texts.happened.trim().length < 3 || busy}
          onClick={() => void generate()}
        >
          {busy ? "Generating bundle…" : "Generate Bundle"}
        </button>
        {bundle && (
          <span className="hv-diag__ok" data-testid="diag-bundle-result">
            ✓ {bundle.file_count} files · {bundleSize(bundle.size_bytes)}
            {inDesktopWindow() ? " · opened folder" : ""}
          </span>
        )}
        {bundle && !inDesktopWindow() && (
          <a className="btn" href={savedFileAddress(bundle.path)} download={fileNameOf(bundle.path)} data-testid="diag-bundle-download">
            Download bundle
          </a>
        )}
        {error && (
          <span className="hv-diag__err" role="alert" data-testid="diag-bundle-error">
            Error: {error}
          </span>
        )}
      </div>
      {bundle && (
        <div className="hv-diag__path" data-testid="diag-bundle-path">
          {bundle.path}
        </div>
      )}
      <div className="hv-diag__contents">
        <strong>What the bundle contains:</strong>
        <ul>
          <li>Your description (above)</li>
          <li>App version, OS, schema version, data directory size</li>
          <li>Health snapshot (integrity checks, disk space, counts)</li>
          <li>Last 200 domain events + last 7 days of log files</li>
        </ul>
        <p>
          <strong>What&apos;s NOT included:</strong> the database, customer records, attachments, or the trace corpus.
        </p>
      </div>
    </section>
  );
}
