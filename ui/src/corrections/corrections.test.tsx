import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import type { InvoiceRecovery } from "../purchasing/commands";
import { PaymentsCreditCard } from "./PaymentsCreditCard";
import { ReceiptCorrectionsPanel } from "./ReceiptCorrectionsPanel";
import { ReturnCreditAction } from "./ReturnCreditAction";

// Drawing the first component can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
afterEach(() => backend?.uninstall());

const settle = () => act(async () => undefined);
const buttons = (root: HTMLElement, text: string) => within(root).queryAllByRole("button", { name: text });
const sentTo = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

async function submit(reason: string, fields: Record<string, string> = {}) {
  const dialog = screen.getByRole("dialog");
  for (const [label, value] of Object.entries(fields))
    fireEvent.change(within(dialog).getByLabelText(label), { target: { value } });
  fireEvent.change(within(dialog).getByLabelText("Reason"), { target: { value: reason } });
  fireEvent.click(dialog.querySelector<HTMLButtonElement>("button[type=submit]")!);
  await settle();
}

describe("the payments and customer credit card", () => {
  let recovery: InvoiceRecovery;
  const payment = (id: string, extra: Partial<InvoiceRecovery["payments"][number]> = {}) => ({
    id,
    applied: 100,
    received: 150,
    credit: 50,
    date: "2026-03-01",
    reversed_at: null,
    reason: null,
    ...extra,
  });

  function install() {
    backend = installFakeBackend()
      .on("get_invoice_recovery", () => recovery)
      .on("reverse_invoice_payment", (args) => {
        recovery = {
          ...recovery,
          payments: recovery.payments.map((p) =>
            p.id === args.id ? { ...p, reversed_at: "2026-03-05 10:00:00", reason: args.reason as string } : p,
          ),
        };
        return null;
      })
      .on("reverse_invoice_credit", null)
      .on("refund_customer_credit", refuse("Refund exceeds available customer credit"));
  }

  it("lists payments and applied credit with their reversals and offers only what can still be corrected", async () => {
    recovery = {
      available_credit: 1234.5,
      payments: [payment("p1"), payment("p2", { received: 20, applied: 20, credit: 0, reversed_at: "2026-03-02 08:00:00", reason: "Bounced" })],
      credits: [
        { id: "c1", amount: 40, date: "2026-03-03 09:10:11", reversed_at: null, reason: null },
        { id: "c2", amount: 5, date: "2026-03-04 09:10:11", reversed_at: "2026-03-04 10:00:00", reason: "Wrong invoice" },
      ],
    };
    install();
    render(<PaymentsCreditCard invoice={{ id: "inv1", customer_id: "cust1" }} />);
    await settle();
    expect(backend.calls[0]).toEqual({ cmd: "get_invoice_recovery", args: { invoiceId: "inv1" } });
    const card = screen.getByTestId("payments-credit");
    expect(within(card).getByText("Payments and customer credit")).toBeTruthy();
    expect(within(card).getByText("Available customer credit: $1,234.50")).toBeTruthy();

    const [open, reversed] = screen.getAllByTestId("recovery-payment");
    expect(open.textContent).toBe("2026-03-01: received $150.00 · invoice $100.00 · credit $50.00Reverse payment");
    expect(reversed.textContent).toBe("2026-03-01: received $20.00 · invoice $20.00 · credit $0.00— Reversed: Bounced");
    expect(buttons(reversed, "Reverse payment")).toHaveLength(0);
    const [applied, undone] = screen.getAllByTestId("recovery-credit");
    expect(applied.textContent).toBe("2026-03-03: applied credit $40.00Reverse applied credit");
    expect(undone.textContent).toBe("2026-03-04: applied credit $5.00— Reversed: Wrong invoice");
    expect(buttons(card, "Record credit refund")).toHaveLength(1);

    // Without available credit there is nothing to refund.
    recovery = { ...recovery, available_credit: 0 };
    fireEvent.click(buttons(applied, "Reverse applied credit")[0]);
    expect(within(screen.getByRole("dialog")).queryByRole("spinbutton")).toBeNull();
    await submit("applied twice");
    expect(sentTo("reverse_invoice_credit")[0]).toMatchObject({ id: "c1", reason: "applied twice" });
    expect(buttons(card, "Record credit refund")).toHaveLength(0);
  });

  it("reverses a payment through the dialog, then reloads the card and the invoice screen", async () => {
    recovery = { available_credit: 50, payments: [payment("p1")], credits: [] };
    install();
    const onChanged = vi.fn();
    render(<PaymentsCreditCard invoice={{ id: "inv1", customer_id: "cust1" }} onChanged={onChanged} />);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Reverse payment" }));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByRole("heading").textContent).toBe("Reverse payment");
    expect(
      within(dialog).getByText(
        "Use this to correct a payment entered in error. This restores the invoice balance and reverses its cash entry.",
      ),
    ).toBeTruthy();
    await submit(" entered twice ");
    const [sent] = sentTo("reverse_invoice_payment");
    expect(sent).toMatchObject({ id: "p1", reason: " entered twice " });
    expect(typeof sent.requestKey).toBe("string");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("recovery-payment").textContent).toContain("— Reversed:  entered twice ");
    expect(backend.names().filter((n) => n === "get_invoice_recovery")).toHaveLength(2);
  });

  it("records a refund up to the available credit and keeps a refusal in the dialog", async () => {
    recovery = { available_credit: 75.25, payments: [], credits: [] };
    install();
    const onChanged = vi.fn();
    render(<PaymentsCreditCard invoice={{ id: "inv1", customer_id: "cust1" }} onChanged={onChanged} />);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Record credit refund" }));
    const dialog = screen.getByRole("dialog");
    const amount = within(dialog).getByLabelText("Refund amount") as HTMLInputElement;
    expect([amount.value, amount.max]).toEqual(["0", "75.25"]);
    expect(within(dialog).getByText(/^Record money already returned to the customer\./)).toBeTruthy();
    await submit("cheque 1042", { "Refund amount": "80" });
    expect(sentTo("refund_customer_credit")[0]).toMatchObject({ customerId: "cust1", amount: 80, reason: "cheque 1042" });
    expect(within(screen.getByRole("dialog")).getByText("Refund exceeds available customer credit")).toBeTruthy();
    expect(onChanged).not.toHaveBeenCalled();
  });

  it("shows a failed fetch in the card and fetches again for another invoice", async () => {
    backend = installFakeBackend().on("get_invoice_recovery", refuse("Query returned no rows"));
    const view = render(<PaymentsCreditCard invoice={{ id: "gone", customer_id: "cust1" }} />);
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Query returned no rows");
    expect(screen.queryByText(/Available customer credit/)).toBeNull();
    backend.on("get_invoice_recovery", { available_credit: 0, payments: [], credits: [] });
    view.rerender(<PaymentsCreditCard invoice={{ id: "inv2", customer_id: "cust1" }} />);
    await settle();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("Available customer credit: $0.00")).toBeTruthy();
    expect(backend.calls.at(-1)).toEqual({ cmd: "get_invoice_recovery", args: { invoiceId: "inv2" } });
  });
});

describe("the receipt corrections panel", () => {
  const order = {
    id: "po1",
    lines: [
      { id: "l1", part_number: "BOLT-1", qty_received: 10, purchase_uom: "BOX" },
      { id: "l2", part_number: "NUT-1", qty_received: 0, purchase_uom: "EA" },
      { id: "l3", part_number: null, qty_received: 1, purchase_uom: "" },
    ],
  };

  it("offers a correction for each received line and sends the corrected total", async () => {
    backend = installFakeBackend().on("correct_po_receipt", null);
    const onChanged = vi.fn();
    render(<ReceiptCorrectionsPanel order={order} onChanged={onChanged} />);
    const panel = screen.getByTestId("receipt-corrections");
    expect(within(panel).getByText("Receipt corrections")).toBeTruthy();
    expect(within(panel).getAllByRole("button").map((b) => b.textContent)).toEqual([
      "Correct receipt — BOLT-1",
      "Correct receipt — Line",
    ]);

    fireEvent.click(screen.getByRole("button", { name: "Correct receipt — BOLT-1" }));
    let dialog = screen.getByRole("dialog");
    expect(within(dialog).getByRole("heading").textContent).toBe("Correct received quantity");
    expect((within(dialog).getByLabelText("Correct total received") as HTMLInputElement).value).toBe("10");
    expect(
      within(dialog).getByText(
        "Enter the total actually received in BOX for this line. Stock, PO receipt quantity, and accounting will be corrected together.",
      ),
    ).toBeTruthy();
    await submit("two boxes short", { "Correct total received": "8" });
    expect(sentTo("correct_po_receipt")[0]).toMatchObject({ lineId: "l1", receivedQty: 8, reason: "two boxes short" });
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Correct receipt — Line" }));
    dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText(/^Enter the total actually received in purchasing units for this line\./)).toBeTruthy();
  });

  it("keeps a refused correction open with the back end's message", async () => {
    backend = installFakeBackend().on(
      "correct_po_receipt",
      refuse("Received material has already been consumed; reconcile its downstream cost first"),
    );
    const onChanged = vi.fn();
    render(<ReceiptCorrectionsPanel order={order} onChanged={onChanged} />);
    fireEvent.click(screen.getByRole("button", { name: "Correct receipt — BOLT-1" }));
    await submit("recount", { "Correct total received": "0" });
    expect(screen.getByTestId("correction-error").textContent).toBe(
      "Received material has already been consumed; reconcile its downstream cost first",
    );
    expect(onChanged).not.toHaveBeenCalled();
  });

  it("shows nothing for an order that received nothing", () => {
    backend = installFakeBackend();
    render(<ReceiptCorrectionsPanel order={{ id: "po2", lines: [order.lines[1]] }} />);
    expect(screen.queryByTestId("receipt-corrections")).toBeNull();
  });
});

describe("the return credit action", () => {
  it("is offered only on a return whose goods came back and that has no credit yet", () => {
    backend = installFakeBackend();
    const cases: [string, number, boolean, string | null][] = [
      ["draft", 0, false, null],
      ["authorized", 0, false, null],
      ["received", 0, true, "Issue return credit"],
      ["closed", 0, true, "Issue return credit"],
      ["closed", 0, false, null],
      ["closed", 30, true, "Return credit issued: $30.00"],
    ];
    for (const [status, credit, received, shown] of cases) {
      const view = render(<ReturnCreditAction rma={{ id: "r1", status, credit_issued: credit, goods_received: received }} />);
      expect(screen.queryByTestId("return-credit")?.textContent ?? null).toBe(shown);
      view.unmount();
    }
  });

  it("issues the credit through the dialog and reloads the return", async () => {
    backend = installFakeBackend().on("issue_rma_credit", null);
    const onChanged = vi.fn();
    render(<ReturnCreditAction rma={{ id: "r1", status: "received", credit_issued: 0 }} onChanged={onChanged} />);
    fireEvent.click(screen.getByRole("button", { name: "Issue return credit" }));
    const dialog = screen.getByRole("dialog");
    expect(
      within(dialog).getByText(
        "Issue customer credit up to the return's line value. Each return can be credited once. This amount excludes tax adjustments.",
      ),
    ).toBeTruthy();
    expect((within(dialog).getByLabelText("Credit amount") as HTMLInputElement).value).toBe("0");
    await submit("damaged", { "Credit amount": "30" });
    expect(sentTo("issue_rma_credit")[0]).toMatchObject({ id: "r1", amount: 30, reason: "damaged" });
    expect(onChanged).toHaveBeenCalledTimes(1);
  });
});
