import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { EntityQrButton } from "./EntityQrButton";
import { ShareQrDialog } from "./ShareQrDialog";
import { chainPayload, decodeSharePayload, encodeSharePayload } from "./sharePayload";

vi.setConfig({ testTimeout: 30_000 });

describe("the QR dialog", () => {
  it("opens from a record's button with the record's payload and closes on Done, returning focus", () => {
    render(<EntityQrButton view="customers" id="c-1" label="C-1001 — Acme" />);
    const button = screen.getByTitle("Show QR code for C-1001 — Acme");
    button.focus();
    fireEvent.click(button);
    const dialog = screen.getByTestId("share-qr-dialog");
    expect(dialog.querySelector("h2")?.textContent).toBe("C-1001 — Acme");
    expect(screen.getByTestId("qr-description").textContent).toBe("Entity: C-1001 — Acme (customers)");
    const payload = encodeSharePayload({ t: "e", v: "customers", id: "c-1", l: "C-1001 — Acme" });
    expect(screen.getByText(`${payload.length} chars · QR payload`)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(screen.queryByTestId("share-qr-dialog")).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it("names a record without a label by its id, and reads Scan to Execute without a label", () => {
    render(<EntityQrButton view="parts" id="p-9" />);
    fireEvent.click(screen.getByTitle("Show QR code for p-9"));
    expect(screen.getByTestId("share-qr-dialog").querySelector("h2")?.textContent).toBe("Scan to Execute");
    expect(screen.getByTestId("qr-description").textContent).toBe("Entity: p-9 (parts)");
  });

  it("copies the raw text, and closes on a click outside the card", () => {
    const writeText = vi.fn(() => Promise.reject(new Error("denied")));
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const onClose = vi.fn();
    const payload = encodeSharePayload(chainPayload({ name: "Month end", persona: "Accounting", steps: [{ view: "invoices", label: "Invoices" }] }));
    render(<ShareQrDialog payload={payload} label="Month end" onClose={onClose} inChainBar />);
    fireEvent.click(screen.getByRole("button", { name: "Copy Raw" }));
    expect(writeText).toHaveBeenCalledWith(payload);
    expect(screen.getByTestId("qr-description").textContent).toBe("Chain: Month end");
    expect(screen.getByTestId("share-qr-dialog").closest("[data-cl-bar]")).not.toBeNull();
    fireEvent.click(screen.getByTestId("dialog-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("says a chain too large for one code is too large, and still offers its text", () => {
    const steps = Array.from({ length: 60 }, (_, i) => ({ type: "action", view: "sales_orders", actionText: `Button number ${i}`, label: `[WAIT] Step ${i} of a long chain` }));
    const payload = encodeSharePayload(chainPayload({ name: "Huge", persona: "Sales", steps }));
    expect(payload.length).toBeGreaterThan(2331);
    render(<ShareQrDialog payload={payload} label="Huge" onClose={() => undefined} />);
    expect(screen.queryByTestId("qr-code")).toBeNull();
    expect(screen.getByTestId("qr-unfit").textContent).toBe(
      `No QR code: ${payload.length} bytes is more than one QR code holds (2,331). Copy the raw text to share it instead.`,
    );
    expect(screen.getByTestId("qr-description").textContent).toBe("Chain: Huge");
    expect(decodeSharePayload(payload)).not.toBeNull();
  });

  it("shows a text that is not a payload as it is", () => {
    render(<ShareQrDialog payload="PART-0042" onClose={() => undefined} />);
    expect(screen.getByTestId("qr-description").textContent).toBe("PART-0042");
  });
});
