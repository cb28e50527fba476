import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useToastStore } from "../../../stores/toastStore";
import { installFakeBackend, refuse, type FakeBackend } from "../../../test/fakeBackend";
import { MobileDeviceCard, pairingText } from "./MobileDeviceCard";
import { ScheduledChainsPanel, intervalText, type SchedulableChain } from "./ScheduledChainsPanel";
import { WebhooksCard } from "./WebhooksCard";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend();
  useToastStore.setState({ toasts: [] });
});
afterEach(() => {
  vi.useRealTimers();
  backend.uninstall();
});

const argsOf = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const toasts = () => useToastStore.getState().toasts.map((t) => `${t.type}: ${t.message}`);
const settle = () => act(async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
});

describe("the pairing card", () => {
  it("counts a code down from 5:00 and fetches the next one by itself when it runs out", async () => {
    vi.useFakeTimers();
    let n = 0;
    backend.on("generate_pairing_qr", () => ({ url: "http://192.168.1.20:8780", token: `tok-${++n}`, expires_at: "2026-12-16T10:05:00+00:00" }));
    render(<MobileDeviceCard />);
    expect(screen.getByText("Scan from iPad or iPhone to connect instantly")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Show QR Code" }));
    expect(screen.getByText("Generating...")).toBeTruthy();
    await settle();
    expect(screen.getByTestId("pairing-expires").textContent).toBe("Expires in 5:00");
    expect(screen.getByTestId("pairing-url").textContent).toBe("http://192.168.1.20:8780");
    expect(screen.getByRole("button", { name: "Hide" })).toBeTruthy();

    await act(async () => vi.advanceTimersByTime(241_000));
    expect(screen.getByTestId("pairing-expires").textContent).toBe("Expires in 0:59");
    expect(argsOf("generate_pairing_qr")).toHaveLength(1);
    await act(async () => vi.advanceTimersByTime(59_000));
    await settle();
    expect(argsOf("generate_pairing_qr")).toHaveLength(2);
    expect(screen.getByTestId("pairing-expires").textContent).toBe("Expires in 5:00");

    // Hidden, the card asks for nothing more.
    fireEvent.click(screen.getByRole("button", { name: "Hide" }));
    await act(async () => vi.advanceTimersByTime(600_000));
    expect(argsOf("generate_pairing_qr")).toHaveLength(2);
  });

  it("puts the flag, address, token and expiry in the code's text, in that order", () => {
    expect(pairingText({ expires_at: "2026-12-16T10:05:00+00:00", token: "abc", url: "http://10.0.0.2:8780" })).toBe(
      '{"quorvalinde":true,"url":"http://10.0.0.2:8780","token":"abc","expires_at":"2026-12-16T10:05:00+00:00"}',
    );
  });

  it("only logs a failed call and leaves the placeholder", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    backend.on("generate_pairing_qr", refuse("Token lock poisoned"));
    render(<MobileDeviceCard />);
    fireEvent.click(screen.getByRole("button", { name: "Show QR Code" }));
    await settle();
    expect(screen.getByText("—", { selector: ".cl-pairing__placeholder" })).toBeTruthy();
    expect(logged).toHaveBeenCalledWith("Pairing code failed:", "Token lock poisoned");
    expect(toasts()).toEqual([]);
  });
});

describe("the webhooks card", () => {
  const EVENTS = [
    { key: "invoice.created", label: "Invoice created" },
    { key: "so.shipped", label: "Order shipped" },
    { key: "po.received", label: "PO received" },
  ];
  let hooks: Record<string, unknown>[];
  beforeEach(() => {
    hooks = [];
    backend
      .on("list_webhooks", () => hooks)
      .on("list_webhook_events", EVENTS)
      .on("create_webhook", ({ input }) => {
        const i = input as Record<string, unknown>;
        hooks.push({ id: `w${hooks.length + 1}`, ...i, secret: null, enabled: true, created_at: "2026-12-16T10:00:00+00:00" });
        return hooks[hooks.length - 1];
      })
      .on("toggle_webhook", ({ id, enabled }) => {
        hooks = hooks.map((h) => (h.id === id ? { ...h, enabled } : h));
        return null;
      });
  });

  const openForm = async () => {
    render(<WebhooksCard />);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "+ Add Webhook" }));
  };
  const chip = (name: string) => within(screen.getByTestId("webhook-events")).getByRole("button", { name });
  const typeUrl = (url: string) => fireEvent.change(screen.getByPlaceholderText("https://hooks.example.com/quorvalinde"), { target: { value: url } });
  const save = async () => {
    fireEvent.click(screen.getByRole("button", { name: "Save Webhook" }));
    await settle();
  };

  it.each([
    ["two events in the order chosen", ["Order shipped", "Invoice created"], "so.shipped,invoice.created"],
    ["all events chosen after two events", ["Order shipped", "Invoice created", "All events"], "*"],
    ["every event deselected", ["Order shipped", "Order shipped"], "*"],
    ["all events deselected", ["All events"], "*"],
    ["nothing chosen", [], "*"],
  ])("saves %s", async (_case, choices, events) => {
    await openForm();
    for (const c of choices) fireEvent.click(chip(c));
    typeUrl("https://hooks.example.com/in");
    await save();
    expect(argsOf("create_webhook")).toEqual([{ input: { name: "https://hooks.example.com/in", url: "https://hooks.example.com/in", secret: null, events } }]);
  });

  it("shows an event chosen only while all events are not", async () => {
    await openForm();
    const pressed = () => ["All events", ...EVENTS.map((e) => e.label)].filter((n) => chip(n).getAttribute("aria-pressed") === "true");
    expect(pressed()).toEqual(["All events"]);
    fireEvent.click(chip("PO received"));
    expect(pressed()).toEqual(["PO received"]);
    fireEvent.click(chip("All events"));
    expect(pressed()).toEqual(["All events"]);
  });

  it("lists a webhook saved without a name under its URL, fades it when disabled, and clears the form", async () => {
    await openForm();
    fireEvent.change(screen.getByPlaceholderText("optional shared secret"), { target: { value: "s3cret" } });
    fireEvent.click(chip("Invoice created"));
    typeUrl("https://hooks.example.com/in");
    await save();
    expect((argsOf("create_webhook")[0].input as { secret: string }).secret).toBe("s3cret");
    expect(toasts()).toEqual(["success: Webhook saved"]);
    expect(screen.queryByTestId("webhook-form")).toBeNull();
    const row = screen.getByTestId("webhook-row");
    expect([...row.querySelectorAll(".cl-list__main > div")].map((d) => d.textContent)).toEqual([
      "https://hooks.example.com/in",
      "https://hooks.example.com/in",
      "Events: Invoice created",
    ]);
    fireEvent.click(within(row).getByRole("button", { name: "Disable" }));
    await settle();
    expect(argsOf("toggle_webhook")).toEqual([{ id: "w1", enabled: false }]);
    expect(screen.getByTestId("webhook-row").className).toContain("cl-list__item--off");
    expect(within(screen.getByTestId("webhook-row")).getByRole("button", { name: "Enable" })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "+ Add Webhook" }));
    expect(chip("All events").getAttribute("aria-pressed")).toBe("true");
    expect((screen.getByPlaceholderText("https://hooks.example.com/quorvalinde") as HTMLInputElement).value).toBe("");
  });

  it("refuses a save without a URL at the field and shows the back end's refusal in the form", async () => {
    await openForm();
    await save();
    expect(argsOf("create_webhook")).toEqual([]);
    const url = screen.getByPlaceholderText("https://hooks.example.com/quorvalinde");
    expect(url.getAttribute("aria-invalid")).toBe("true");
    expect(url.closest("label")?.textContent).toContain("URL is required");
    expect(document.activeElement).toBe(url);
    backend.on("create_webhook", refuse("URL rejected: must be a public HTTPS/HTTP endpoint (no private IPs, loopback, or metadata addresses)"));
    typeUrl("http://127.0.0.1/x");
    await save();
    expect(url.getAttribute("aria-invalid")).toBeNull();
    expect(within(screen.getByTestId("webhook-form")).getByRole("alert").textContent).toBe(
      "URL rejected: must be a public HTTPS/HTTP endpoint (no private IPs, loopback, or metadata addresses)",
    );
    expect(toasts()).toEqual([]);
  });

  it("deletes a webhook only after a question that names it", async () => {
    hooks.push({ id: "w1", name: "Order bot", url: "https://hooks.example.com/in", events: "*", enabled: true });
    backend.on("delete_webhook", ({ id }) => {
      hooks = hooks.filter((h) => h.id !== id);
      return null;
    });
    render(<WebhooksCard />);
    await settle();
    fireEvent.click(within(screen.getByTestId("webhook-row")).getByRole("button", { name: "Delete" }));
    const question = screen.getByRole("alertdialog");
    expect(within(question).getByTestId("dialog-subject").textContent).toBe("Order bot");
    fireEvent.click(within(question).getByRole("button", { name: "Cancel" }));
    expect(argsOf("delete_webhook")).toEqual([]);
    fireEvent.click(within(screen.getByTestId("webhook-row")).getByRole("button", { name: "Delete" }));
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await settle();
    expect(argsOf("delete_webhook")).toEqual([{ id: "w1" }]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.queryByTestId("webhook-row")).toBeNull();
  });

  it("sends a test delivery and says how it went", async () => {
    backend.on("test_webhook", ({ url }) => (url === "https://ok.example.com" ? "HTTP 200" : refuse("Request failed: timeout")({})));
    render(<WebhooksCard />);
    await settle();
    expect(screen.getByText("No webhooks configured. Add one to start receiving events.")).toBeTruthy();
    const send = screen.getByRole("button", { name: "Send Test" }) as HTMLButtonElement;
    expect(send.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("https://..."), { target: { value: "https://ok.example.com" } });
    fireEvent.click(send);
    await settle();
    expect(argsOf("test_webhook")).toEqual([{ url: "https://ok.example.com", secret: null }]);
    expect(toasts()).toEqual(["success: Test delivered: HTTP 200"]);
    expect(screen.getByText("Test delivered successfully")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("https://..."), { target: { value: "https://down.example.com" } });
    fireEvent.change(screen.getByPlaceholderText("secret"), { target: { value: "k" } });
    fireEvent.click(send);
    await settle();
    expect(argsOf("test_webhook")[1]).toEqual({ url: "https://down.example.com", secret: "k" });
    expect(toasts()[1]).toBe("error: Test failed: Request failed: timeout");
    expect(screen.getByText("Test failed — check URL and try again")).toBeTruthy();
  });
});

describe("the scheduled chains card", () => {
  const CHAINS: SchedulableChain[] = [
    { id: "cl-1", name: "Morning review" },
    { id: "shared-s-7", name: "Team closeout", scope: "shared", sharedId: "s-7" },
  ];
  let schedules: Record<string, unknown>[];
  beforeEach(() => {
    schedules = [];
    backend.on("list_chain_schedules", () => schedules).on("save_chain_schedule", ({ schedule }) => {
      schedules.push(schedule as Record<string, unknown>);
      return schedule;
    });
  });

  const addSchedule = async (chainId: string, interval?: string) => {
    fireEvent.click(screen.getByRole("button", { name: "+ Add schedule" }));
    const [chain, every] = within(screen.getByTestId("schedule-form")).getAllByRole("combobox");
    fireEvent.change(chain, { target: { value: chainId } });
    if (interval) fireEvent.change(every, { target: { value: interval } });
    fireEvent.click(screen.getByRole("button", { name: "Schedule" }));
    await settle();
  };
  const rows = () => screen.queryAllByTestId("schedule-row").map((r) => [...r.querySelectorAll(".cl-list__main > div")].map((d) => d.textContent));

  it("schedules a shared chain by its library id and lists it under the chain's name", async () => {
    render(<ScheduledChainsPanel chains={CHAINS} />);
    await settle();
    expect(screen.getByText('No scheduled chains. Click "+ Add schedule" to create one.')).toBeTruthy();
    await addSchedule("shared-s-7", "every_4h");
    const [{ schedule }] = argsOf("save_chain_schedule") as { schedule: Record<string, unknown> }[];
    expect(Object.keys(schedule)).toEqual(["id", "chain_id", "chain_source", "cron_expr", "enabled", "last_run_at", "last_run_status", "next_run_at", "created_at", "created_by"]);
    expect(schedule).toMatchObject({ chain_id: "s-7", chain_source: "shared", cron_expr: "every_4h", enabled: true, last_run_at: null, created_by: null });
    expect(schedule.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(rows()).toEqual([["Team closeout", "every 4 hours"]]);
    expect(screen.queryByTestId("schedule-form")).toBeNull();

    await addSchedule("cl-1");
    expect((argsOf("save_chain_schedule")[1].schedule as Record<string, unknown>)).toMatchObject({ chain_id: "cl-1", chain_source: "local", cron_expr: "every_1d" });
  });

  it("writes out the interval, last run and result, and names a chain that is gone", async () => {
    schedules = [
      { id: "a", chain_id: "cl-1", chain_source: "local", cron_expr: "every_4h", enabled: true, last_run_at: "2026-12-16T09:30:15Z", last_run_status: "needs_operator" },
      { id: "b", chain_id: "cl-gone", chain_source: "local", cron_expr: "every_30m", enabled: false, last_run_at: null, last_run_status: null },
      { id: "c", chain_id: "cl-1", chain_source: "shared", cron_expr: "every_1d", enabled: true, last_run_at: null, last_run_status: "completed" },
    ];
    render(<ScheduledChainsPanel chains={CHAINS} />);
    await settle();
    expect(rows()).toEqual([
      ["Morning review", "every 4 hours · Last: 2026-12-16 09:30 · Result: needs operator"],
      ["(missing chain cl-gone)", "every 30 minutes"],
      ["(missing chain cl-1)", "every day · Result: completed"],
    ]);
    expect(screen.getAllByTestId("schedule-row")[1].className).toContain("cl-list__item--off");
    backend.on("toggle_chain_schedule", null).on("delete_chain_schedule", refuse("database is locked"));
    fireEvent.click(within(screen.getAllByTestId("schedule-row")[1]).getByRole("button", { name: "Disabled" }));
    await settle();
    expect(argsOf("toggle_chain_schedule")).toEqual([{ id: "b", enabled: true }]);
    // Removing asks, naming the chain; a refusal stays in the question.
    fireEvent.click(within(screen.getAllByTestId("schedule-row")[0]).getByRole("button", { name: "Remove" }));
    const question = screen.getByRole("alertdialog");
    expect(within(question).getByTestId("dialog-subject").textContent).toBe("Morning review");
    fireEvent.click(within(question).getByRole("button", { name: "Remove" }));
    await settle();
    expect(argsOf("delete_chain_schedule")).toEqual([{ id: "a" }]);
    expect(within(screen.getByRole("alertdialog")).getByTestId("dialog-error").textContent).toBe("database is locked");
  });

  it("shows a refused save in the error box until Cancel, and a chain removed meanwhile as not found", async () => {
    backend.on("save_chain_schedule", refuse("Interval must be at least 30 seconds"));
    const { rerender } = render(<ScheduledChainsPanel chains={CHAINS} />);
    await settle();
    await addSchedule("cl-1");
    expect(screen.getByTestId("schedule-error").textContent).toBe("Interval must be at least 30 seconds");
    expect(screen.getByTestId("schedule-form")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByTestId("schedule-error")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "+ Add schedule" }));
    fireEvent.change(within(screen.getByTestId("schedule-form")).getAllByRole("combobox")[0], { target: { value: "cl-1" } });
    rerender(<ScheduledChainsPanel chains={CHAINS.slice(1)} />);
    fireEvent.click(screen.getByRole("button", { name: "Schedule" }));
    await settle();
    expect(screen.getByTestId("schedule-error").textContent).toBe("Chain not found");
    expect(argsOf("save_chain_schedule")).toHaveLength(1);
  });
});

describe("a schedule's interval in words", () => {
  it("names the offered intervals by their labels and others in singular or plural, never as a code", () => {
    const cases: [string, string][] = [
      ["every_1h", "every hour"],
      ["every_4h", "every 4 hours"],
      ["every_1d", "every day"],
      ["every_7d", "every week"],
      ["every_1m", "every minute"],
      ["every_30m", "every 30 minutes"],
      ["every_2s", "every 2 seconds"],
      ["0 9 * * 1", "0 9 * * 1"],
    ];
    for (const [expr, text] of cases) expect(intervalText(expr), expr).toBe(text);
  });
});
