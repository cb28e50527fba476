import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCustomerStore } from "../master_data/customerStore";
import { usePartStore } from "../master_data/partStore";
import { useTaxRateStore } from "../ledger/taxRateStore";
import { installFakeBackend, type FakeBackend } from "../test/fakeBackend";
import { DocumentDialog, freshDocumentForm, type DocumentForm } from "./DocumentDialog";

vi.setConfig({ testTimeout: 30_000 });

const PART = { id: "p1", part_number: "P-1", description: "Bracket", list_price: 19.99, is_active: true };
const CUSTOMER = { id: "c1", customer_number: "C-1001", name: "Acme Tools", is_active: true };
const RATE = { id: "t1", name: "State", rate: 0.0825, is_active: true };

let backend: FakeBackend;
beforeEach(() => {
  useCustomerStore.setState(useCustomerStore.getInitialState(), true);
  usePartStore.setState(usePartStore.getInitialState(), true);
  useTaxRateStore.setState(useTaxRateStore.getInitialState(), true);
  backend = installFakeBackend();
  backend.on("list_parts", [PART]).on("list_customers", [CUSTOMER]).on("list_tax_rates", [RATE]);
});
afterEach(() => backend.uninstall());

function Harness({ kind, start }: { kind: "order" | "quote"; start: DocumentForm }) {
  const [form, setForm] = useState(start);
  return <DocumentDialog kind={kind} form={form} onChange={setForm} onSubmit={async () => undefined} onClose={() => undefined} />;
}

/** The running figures as [label, amount] pairs, then the note when there is one. */
const figures = () => {
  const box = screen.getByTestId("running-totals");
  const rows = [...box.querySelectorAll(".hv-running-totals__row")].map((r) => [...r.querySelectorAll("span")].map((s) => s.textContent));
  const note = box.querySelector(".hv-running-totals__note")?.textContent;
  return note ? [...rows, note] : rows;
};

describe("running totals in the new order and quote dialogs", () => {
  it.each(["order", "quote"] as const)("the %s dialog adds up its lines as they are typed, taxed at the chosen rate", async (kind) => {
    render(<Harness kind={kind} start={freshDocumentForm()} />);
    const dialog = within(await screen.findByRole("dialog"));
    await dialog.findByRole("option", { name: "State (8.25%)" });
    expect(figures()).toEqual([["Subtotal", "$0.00"], ["Tax", "$0.00"], ["Total", "$0.00"]]);

    fireEvent.change(dialog.getByLabelText("Part for line 1"), { target: { value: "p1" } });
    fireEvent.change(dialog.getByLabelText("Qty for line 1"), { target: { value: "3" } });
    fireEvent.click(dialog.getByRole("button", { name: "+ Add Line" }));
    fireEvent.change(dialog.getByLabelText("Description for line 2"), { target: { value: "Setup" } });
    fireEvent.change(dialog.getByLabelText("Price for line 2"), { target: { value: "1040" } });
    expect(figures()).toEqual([["Subtotal", "$1,099.97"], ["Tax", "$0.00"], ["Total", "$1,099.97"]]);

    fireEvent.change(dialog.getByLabelText("Tax Rate"), { target: { value: "t1" } });
    expect(figures()).toEqual([["Subtotal", "$1,099.97"], ["Tax", "$90.75"], ["Total", "$1,190.72"]]);

    fireEvent.click(dialog.getByRole("button", { name: "Remove line 1" }));
    expect(figures()).toEqual([["Subtotal", "$1,040.00"], ["Tax", "$85.80"], ["Total", "$1,125.80"]]);
  });

  it("says tax comes with saving while the chosen rate is not among the listed ones", async () => {
    backend.on("list_tax_rates", []);
    const kept = { ...freshDocumentForm(), tax_rate_id: "t1", lines: [{ part_id: "", description: "Work", qty: "2", unit_price: "50" }] };
    render(<Harness kind="order" start={kept} />);
    await waitFor(() => expect(backend.names()).toContain("list_tax_rates"));
    expect(figures()).toEqual([["Subtotal", "$100.00"], "Tax is added when saved"]);
  });
});
