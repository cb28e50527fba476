// "Webhooks & API Hooks": the registered webhooks with their events, a form to add one, and a test
// delivery to any address. Every change reloads the list; a refused save is shown in the form, other
// refusals as notices, and deleting a webhook asks first.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, invoke } from "../../../lib/bridge";
import type { Webhook, WebhookEvent } from "../../../chains/commands";
import { useConfirmFirst, useInlineForm } from "../../../kit/dialogs";
import { toast } from "../../../stores/toastStore";
import "./chainSettings.css";

export const ALL_EVENTS = "*";

/** The selection after choosing `key`: "All events" stands alone or clears; an event drops "All events"
 *  and toggles itself, keeping the order chosen. */
export function chooseEvent(selected: readonly string[], key: string): string[] {
  if (key === ALL_EVENTS) return selected.includes(ALL_EVENTS) ? [] : [ALL_EVENTS];
  const rest = selected.filter((k) => k !== ALL_EVENTS);
  return rest.includes(key) ? rest.filter((k) => k !== key) : [...rest, key];
}

/** The `events` text a selection is saved as: "*" for all events and for none. */
export const eventsText = (selected: readonly string[]) => (selected.length === 0 || selected.includes(ALL_EVENTS) ? ALL_EVENTS : selected.join(","));

/** "Events: " and the saved events by their labels from the catalogue ("All" for every event); a key the
 *  catalogue does not know is shown as it is. */
export function eventsLine(events: string, catalogue: readonly WebhookEvent[]): string {
  if (events === ALL_EVENTS) return "Events: All";
  const labels = new Map(catalogue.map((e) => [e.key, e.label] as const));
  return `Events: ${events.split(",").map((key) => labels.get(key) ?? key).join(", ")}`;
}

const EMPTY_FORM = { name: "", url: "", secret: "", events: [ALL_EVENTS] as string[] };

export function WebhooksCard() {
  const [hooks, setHooks] = useState<Webhook[]>([]);
  const [catalogue, setCatalogue] = useState<WebhookEvent[]>([]);
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState(EMPTY_FORM);
  const [saving, setSaving] = useState(false);
  const [tried, setTried] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [testUrl, setTestUrl] = useState("");
  const [testSecret, setTestSecret] = useState("");
  const [testing, setTesting] = useState(false);
  const [testResult, setTestResult] = useState<"ok" | "failed" | null>(null);

  const load = useCallback(async () => {
    try {
      const [list, events] = await Promise.all([invoke("list_webhooks"), invoke("list_webhook_events")]);
      setHooks(list);
      setCatalogue(events);
    } catch (e) {
      toast.error(errorText(e));
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  /** A change of one webhook, then the list again; a refusal shows as a notice. */
  const change = async (call: () => Promise<null>) => {
    try {
      await call();
    } catch (e) {
      toast.error(errorText(e));
    }
    await load();
  };

  const closeForm = () => {
    setFormOpen(false);
    setTried(false);
    setSaveError(null);
  };

  /** False when the URL is missing (the form says so at the field); a refusal is shown in the form. */
  const save = async (): Promise<boolean> => {
    const url = form.url.trim();
    setTried(true);
    if (!url) return false;
    setSaving(true);
    setSaveError(null);
    try {
      await invoke("create_webhook", { input: { name: form.name.trim() || url, url, secret: form.secret || null, events: eventsText(form.events) } });
      closeForm();
      setForm(EMPTY_FORM);
      await load();
      toast.success("Webhook saved");
    } catch (e) {
      setSaveError(errorText(e));
    } finally {
      setSaving(false);
    }
    return true;
  };

  const deletion = useConfirmFirst((hook: Webhook) => ({
    title: "Delete webhook",
    subject: hook.name || hook.url,
    message: "Events will no longer be sent to this address.",
    confirmLabel: "Delete",
    run: async () => {
      await invoke("delete_webhook", { id: hook.id });
      await load();
    },
  }));

  const sendTest = async () => {
    setTesting(true);
    setTestResult(null);
    try {
      const reply = await invoke("test_webhook", { url: testUrl.trim(), secret: testSecret || null });
      toast.success(`Test delivered: ${reply}`);
      setTestResult("ok");
    } catch (e) {
      toast.error(`Test failed: ${errorText(e)}`);
      setTestResult("failed");
    } finally {
      setTesting(false);
    }
  };

  return (
    <section className="card hv-settings__card" data-testid="settings-card-webhooks">
      <div className="hv-settings__card-head">
        <h3 className="hv-settings__title">Webhooks &amp; API Hooks</h3>
        <button type="button" className="btn" onClick={() => (formOpen ? closeForm() : setFormOpen(true))}>
          {formOpen ? "Cancel" : "+ Add Webhook"}
        </button>
      </div>
      <p className="hv-settings__hint">POST to any URL on state changes — connect your AI, Zapier, n8n, or custom automation.</p>

      {formOpen && (
        <WebhookForm
          form={form}
          catalogue={catalogue}
          urlMissing={tried && form.url.trim() === ""}
          saving={saving}
          error={saveError}
          onChange={setForm}
          onSave={save}
          onCancel={closeForm}
        />
      )}

      {hooks.length === 0 && !formOpen && <p className="hv-settings__line">No webhooks configured. Add one to start receiving events.</p>}
      {hooks.length > 0 && (
        <ul className="cl-list" data-testid="webhook-list">
          {hooks.map((h) => (
            <li key={h.id} className={h.enabled ? "cl-list__item" : "cl-list__item cl-list__item--off"} data-testid="webhook-row">
              <div className="cl-list__main">
                <div className="cl-list__name">{h.name || h.url}</div>
                <div className="cl-list__meta mono">{h.url}</div>
                <div className="cl-list__meta">{eventsLine(h.events, catalogue)}</div>
                {h.delivery && (
                  <div className="cl-list__meta" data-testid="webhook-delivery">
                    {`Last delivery: ${h.delivery.last_delivery_at ?? "none"} · Failures: ${h.delivery.failures} · Dropped: ${h.delivery.dropped}`}
                  </div>
                )}
              </div>
              <div className="cl-list__actions">
                <button type="button" className="btn" onClick={() => void change(() => invoke("toggle_webhook", { id: h.id, enabled: !h.enabled }))}>
                  {h.enabled ? "Disable" : "Enable"}
                </button>
                <button type="button" className="btn btn-danger" onClick={() => deletion.ask(h)}>
                  Delete
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}

      <hr className="hv-settings__rule" />
      <div className="hv-settings__sub" data-testid="webhook-test">
        <h4 className="hv-settings__subtitle">Test Delivery</h4>
        <div className="cl-form__row">
          <label className="hv-field cl-form__grow">
            <span className="hv-field__label">URL</span>
            <input type="url" value={testUrl} placeholder="https://..." onChange={(e) => setTestUrl(e.target.value)} />
          </label>
          <label className="hv-field">
            <span className="hv-field__label">Secret (optional)</span>
            <input type="password" autoComplete="new-password" value={testSecret} placeholder="secret" onChange={(e) => setTestSecret(e.target.value)} />
          </label>
          <button type="button" className="btn btn-primary" disabled={testing || testUrl.trim() === ""} onClick={() => void sendTest()}>
            {testing ? "Sending..." : "Send Test"}
          </button>
        </div>
        {testResult === "ok" && <p className="cl-result cl-result--ok">Test delivered successfully</p>}
        {testResult === "failed" && (
          <p className="cl-result cl-result--error" role="alert">
            Test failed — check URL and try again
          </p>
        )}
      </div>
      {deletion.dialog}
    </section>
  );
}

interface WebhookFormProps {
  form: typeof EMPTY_FORM;
  catalogue: readonly WebhookEvent[];
  urlMissing: boolean;
  saving: boolean;
  error: string | null;
  onChange(change: (form: typeof EMPTY_FORM) => typeof EMPTY_FORM): void;
  /** False when nothing was sent because the URL is missing. */
  onSave(): Promise<boolean>;
  onCancel(): void;
}

/** The new webhook's form: it opens on its first field, Escape closes it, and a save without a URL
 *  says so under the URL. */
function WebhookForm({ form, catalogue, urlMissing, saving, error, onChange, onSave, onCancel }: WebhookFormProps) {
  const root = useInlineForm<HTMLDivElement>(onCancel);
  const urlInput = useRef<HTMLInputElement>(null);
  const set = (change: Partial<typeof EMPTY_FORM>) => onChange((f) => ({ ...f, ...change }));
  const allSelected = form.events.includes(ALL_EVENTS);
  const chip = (key: string, label: string, selected: boolean) => (
    <button
      key={key}
      type="button"
      className={selected ? "cl-chip cl-chip--on" : "cl-chip"}
      aria-pressed={selected}
      onClick={() => onChange((f) => ({ ...f, events: chooseEvent(f.events, key) }))}
    >
      {label}
    </button>
  );
  const save = async () => {
    if (!(await onSave())) urlInput.current?.focus();
  };

  return (
    <div ref={root} className="cl-form" data-testid="webhook-form">
      <label className="hv-field">
        <span className="hv-field__label">Name (optional)</span>
        <input value={form.name} placeholder="My AI Agent" onChange={(e) => set({ name: e.target.value })} />
      </label>
      <label className="hv-field">
        <span className="hv-field__label">Endpoint URL *</span>
        <input
          ref={urlInput}
          type="url"
          className={urlMissing ? "hv-field__input--error" : undefined}
          aria-invalid={urlMissing || undefined}
          value={form.url}
          placeholder="https://hooks.example.com/quorvalinde"
          onChange={(e) => set({ url: e.target.value })}
        />
        {urlMissing && <span className="hv-field__error">URL is required</span>}
      </label>
      <label className="hv-field">
        <span className="hv-field__label">
          Secret <span className="cl-form__note">(sent as X-Quorvalinde-Secret header)</span>
        </span>
        <input type="password" autoComplete="new-password" value={form.secret} placeholder="optional shared secret" onChange={(e) => set({ secret: e.target.value })} />
      </label>
      <div className="hv-field">
        <span className="hv-field__label">Subscribe to events</span>
        <div className="cl-chips" data-testid="webhook-events">
          {chip(ALL_EVENTS, "All events", allSelected)}
          {catalogue.map((e) => chip(e.key, e.label, !allSelected && form.events.includes(e.key)))}
        </div>
      </div>
      {error && (
        <div className="hv-dialog__error" role="alert">
          {error}
        </div>
      )}
      <div className="hv-dialog__actions">
        <button type="button" className="btn btn-primary" disabled={saving} onClick={() => void save()}>
          {saving ? "Saving..." : "Save Webhook"}
        </button>
      </div>
    </div>
  );
}
