import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useToastStore } from "../stores/toastStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import type { AuditEntry } from "../system/commands";
import { AuditLogScreen, auditDate, shortId } from "./AuditLogScreen";
import { changesOf, recordNames } from "./auditRecords";

// Drawing the first component can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;

const entry = (id: string, extra: Partial<AuditEntry> = {}): AuditEntry => ({
  id,
  user_id: null,
  action: "create",
  entity_type: "customer",
  entity_id: "0123456789abcdef-rest",
  old_data: null,
  new_data: "{}",
  created_at: "2026-03-04 10:11:12",
  ...extra,
});

beforeEach(() => {
  useToastStore.setState({ toasts: [] });
  backend = installFakeBackend().on("list_audit_log", [
    entry("e1"),
    entry("e2", { action: "update", entity_type: "sales_order", created_at: "2026-03-04T10:11:12.345+00:00", user_id: "u-7" }),
    entry("e3", { action: "delete", entity_id: "short", user_id: "" }),
    entry("e4", { action: "void", created_at: "" }),
  ]);
});
afterEach(() => backend.uninstall());

const settle = () => act(async () => undefined);
const cells = (row: Element) => [...row.querySelectorAll("td")].map((td) => td.textContent);

describe("the audit log screen", () => {
  it("loads 50 with no filters and shows each column's form", async () => {
    render(<AuditLogScreen />);
    await settle();
    expect(backend.calls).toEqual([{ cmd: "list_audit_log", args: { limit: 50 } }]);
    expect([...document.querySelectorAll("th")].map((t) => t.textContent)).toEqual([
      "Date", "Action", "Entity Type", "Record", "User",
    ]);
    const rows = screen.getAllByTestId("audit-row");
    expect(rows.map(cells)).toEqual([
      ["2026-03-04 10:11:12", "create", "customer", "0123456789ab...", "system"],
      ["2026-03-04 10:11:12", "update", "sales order", "0123456789ab...", "u-7"],
      ["2026-03-04 10:11:12", "delete", "customer", "short...", "system"],
      ["—", "void", "customer", "0123456789ab...", "system"],
    ]);
    const badge = (i: number) => rows[i].querySelector<HTMLElement>(".hv-audit__action")!.style;
    expect(badge(0).background).toBe("rgba(34, 197, 94, 0.15)");
    expect(badge(1).color).toBe("var(--hv-c-accent-text)");
    expect(badge(2).background).toBe("rgba(239, 68, 68, 0.15)");
    expect(badge(3).color).toBe("var(--hv-c-muted-text)");
  });

  it("loads again on each filter change and on Refresh, leaving out empty filters", async () => {
    render(<AuditLogScreen />);
    await settle();
    fireEvent.change(screen.getByLabelText("Entity type"), { target: { value: "vendor_bill" } });
    await settle();
    fireEvent.change(screen.getByLabelText("Action"), { target: { value: "receive" } });
    await settle();
    fireEvent.change(screen.getByLabelText("Limit"), { target: { value: "200" } });
    await settle();
    fireEvent.change(screen.getByLabelText("Entity type"), { target: { value: "" } });
    await settle();
    fireEvent.click(screen.getByText("Refresh"));
    await settle();
    expect(backend.calls.map((c) => c.args)).toEqual([
      { limit: 50 },
      { limit: 50, entityType: "vendor_bill" },
      { limit: 50, entityType: "vendor_bill", action: "receive" },
      { limit: 200, entityType: "vendor_bill", action: "receive" },
      { limit: 200, action: "receive" },
      { limit: 200, action: "receive" },
    ]);
    const options = [...screen.getByLabelText("Entity type").querySelectorAll("option")].map((o) => o.textContent);
    expect(options.slice(0, 3)).toEqual(["All Entity Types", "customer", "vendor"]);
    expect(options).toContain("purchase order");
  });

  it("shows Loading... while empty, then the empty text, and a failure as an error toast keeping the rows", async () => {
    const slow = deferred<AuditEntry[]>();
    backend.on("list_audit_log", () => slow.promise);
    render(<AuditLogScreen />);
    await settle();
    expect(screen.getByText("Loading...")).toBeTruthy();
    slow.resolve([]);
    await settle();
    expect(screen.getByText("No audit entries found.")).toBeTruthy();

    backend.on("list_audit_log", [entry("e1")]);
    fireEvent.click(screen.getByText("Refresh"));
    await settle();
    backend.on("list_audit_log", refuse("database disk image is malformed"));
    fireEvent.click(screen.getByText("Refresh"));
    await settle();
    expect(screen.getAllByTestId("audit-row")).toHaveLength(1);
    expect(useToastStore.getState().toasts).toMatchObject([{ message: "database disk image is malformed", type: "error" }]);
  });

  it.each([
    ["2026-03-04 10:11:12", "2026-03-04 10:11:12"],
    ["2026-03-04T10:11:12.123456+00:00", "2026-03-04 10:11:12"],
    ["", "—"],
  ])("dates %s as %s", (stored, shown) => expect(auditDate(stored)).toBe(shown));

  it("cuts ids to 12 characters", () => {
    expect(shortId("abc")).toBe("abc...");
    expect(shortId("123456789012345")).toBe("123456789012...");
  });

  describe("naming records and opening a change", () => {
    const cust = "c-0123456789abcdef";
    const history: AuditEntry[] = [
      entry("d", { action: "delete", entity_id: cust, new_data: null, created_at: "2026-03-04 10:00:03" }),
      entry("u", {
        action: "update", entity_id: cust, created_at: "2026-03-04 10:00:02",
        new_data: JSON.stringify({ credit_limit: 500, email: "new@acme.test", name: "Acme Tools" }),
      }),
      entry("c", {
        entity_id: cust, created_at: "2026-03-04 10:00:01",
        new_data: JSON.stringify({ credit_limit: 0, customer_number: "CUST-0007", email: "old@acme.test", name: "Acme" }),
      }),
    ];

    it("names each record from any of its rows, the newest values first, and falls back to the id", async () => {
      backend.on("list_audit_log", [
        ...history,
        entry("p", { entity_type: "fiscal_period", entity_id: "fp-1", new_data: JSON.stringify({ year: 2026, month: 3 }) }),
        entry("x", { entity_type: "part", entity_id: "p-unknown-0000", action: "delete", new_data: null }),
        entry("bad", { entity_type: "vendor", entity_id: "v-broken-000000", new_data: "{not json" }),
      ]);
      render(<AuditLogScreen />);
      await settle();
      const shown = screen.getAllByTestId("audit-row").map((r) => cells(r)[3]);
      expect(shown).toEqual([
        "CUST-0007 · Acme Tools", "CUST-0007 · Acme Tools", "CUST-0007 · Acme Tools", "2026-03", "p-unknown-00...",
        "v-broken-000...",
      ]);
    });

    it("opens a row to show the values before and after it, read from the record's whole history", async () => {
      backend.on("list_audit_log", (args) => (args.entityId ? history : [history[1]]));
      render(<AuditLogScreen />);
      await settle();
      fireEvent.click(screen.getAllByTestId("audit-row")[0]);
      await settle();
      expect(backend.calls[1]).toEqual({
        cmd: "list_audit_log", args: { entityType: "customer", entityId: cust, limit: -1 },
      });
      const rows = [...screen.getByTestId("audit-changes").querySelectorAll(":scope > tbody > tr")];
      expect(rows.map(cells)).toEqual([
        ["credit limit", "0", "500"],
        ["customer number", "CUST-0007", "CUST-0007"],
        ["email", "old@acme.test", "new@acme.test"],
        ["name", "Acme", "Acme Tools"],
      ]);
      expect(rows.map((r) => r.className)).toEqual(["hv-audit__changed", "", "hv-audit__changed", "hv-audit__changed"]);
      fireEvent.keyDown(screen.getAllByTestId("audit-row")[0], { key: "Enter" });
      expect(screen.queryByTestId("audit-changes")).toBeNull();
    });

    it("shows a failed history read inside the opened row", async () => {
      render(<AuditLogScreen />);
      await settle();
      backend.on("list_audit_log", refuse("database is locked"));
      fireEvent.click(screen.getAllByTestId("audit-row")[0]);
      await settle();
      expect(screen.getByRole("alert").textContent).toBe("database is locked");
    });

    it.each([
      ["a create has nothing before it", "c", [["credit_limit", undefined, 0], ["customer_number", undefined, "CUST-0007"]]],
      ["a delete leaves nothing after it", "d", [["credit_limit", 500, undefined], ["customer_number", "CUST-0007", undefined]]],
    ])("%s", (_case, id, firstTwo) => {
      const changes = changesOf(history.find((h) => h.id === id)!, history);
      expect(changes.slice(0, 2).map((c) => [c.field, c.before, c.after])).toEqual(firstTwo);
      expect(changes.every((c) => c.changed)).toBe(true);
    });

    it("keeps records of different types apart when their ids are equal", () => {
      const names = recordNames([
        entry("a", { entity_type: "vendor", entity_id: "same", new_data: JSON.stringify({ vendor_code: "V-1", name: "Bolt Co" }) }),
        entry("b", { entity_type: "part", entity_id: "same", new_data: JSON.stringify({ part_number: "P-9" }) }),
      ]);
      expect([...names.values()]).toEqual(["V-1 · Bolt Co", "P-9"]);
    });
  });
});
