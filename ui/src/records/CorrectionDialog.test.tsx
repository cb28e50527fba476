import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pendingKeyOf } from "../lib/requestKey";
import { deferred, installFakeBackend, type FakeBackend } from "../test/fakeBackend";
import { CorrectionDialog, type CorrectionAction } from "./CorrectionDialog";

// Drawing the first component can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
afterEach(() => backend.uninstall());

const action: CorrectionAction = {
  title: "Resolve rework",
  command: "resolve_rework",
  args: { reportId: "r1" },
  fields: [
    { key: "goodQty", label: "Good quantity" },
    { key: "scrapQty", label: "Scrap quantity", initial: 2, max: 3 },
  ],
  description: "Resolve up to 3 held units.",
};

const settle = () => act(async () => undefined);
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text)!;
const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(input(label), { target: { value } });

function open(onDone = vi.fn(), onClose = vi.fn()) {
  render(<CorrectionDialog action={action} onDone={onDone} onClose={onClose} />);
  return { onDone, onClose };
}

describe("the correction dialog", () => {
  beforeEach(() => {
    backend = installFakeBackend().on("resolve_rework", null);
  });

  it("shows the action's title, description and number fields with their bounds", () => {
    open();
    expect(screen.getByRole("heading").textContent).toBe("Resolve rework");
    expect(button("Resolve rework").type).toBe("submit");
    expect(screen.getByText("Resolve up to 3 held units.").tagName).toBe("P");
    expect(input("Good quantity").value).toBe("0");
    expect(document.activeElement).toBe(input("Good quantity"));
    expect(input("Scrap quantity").value).toBe("2");
    expect([input("Scrap quantity").min, input("Scrap quantity").max, input("Scrap quantity").step]).toEqual(["0", "3", "any"]);
    expect(input("Good quantity").max).toBe("");
    expect(input("Reason").value).toBe("");
  });

  it("refuses an empty or blank reason in the dialog and sends nothing", async () => {
    const { onDone, onClose } = open();
    for (const reason of ["", "   \t"]) {
      type("Reason", reason);
      fireEvent.click(button("Resolve rework"));
      await settle();
      expect(screen.getByText("Enter a reason for the audit trail.")).toBeTruthy();
    }
    expect(backend.calls).toEqual([]);
    expect(onDone).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("sends the fixed arguments, the reason as typed and the fields as numbers, then reloads and closes", async () => {
    const { onDone, onClose } = open();
    type("Good quantity", "1.5");
    type("Reason", "  bent flange ");
    fireEvent.click(button("Resolve rework"));
    await settle();
    expect(backend.calls).toHaveLength(1);
    const { requestKey, ...args } = backend.calls[0].args;
    expect(args).toEqual({ reportId: "r1", reason: "  bent flange ", goodQty: 1.5, scrapQty: 2 });
    expect(typeof requestKey).toBe("string");
    expect(onDone).toHaveBeenCalledWith(null);
    expect(onClose).toHaveBeenCalledTimes(1);
    // The key is spent: nothing is left pending.
    expect(Object.keys(localStorage).filter((k) => k.startsWith("quorvalinde.pending."))).toEqual([]);
  });

  it("runs one submission at a time, shows a refusal in the dialog and retries under the same key", async () => {
    const first = deferred();
    let answer: () => unknown = () => first.promise;
    backend.on("resolve_rework", () => answer());
    const { onDone, onClose } = open();
    type("Reason", "bent");
    fireEvent.click(button("Resolve rework"));
    fireEvent.click(button("Saving..."));
    expect(button("Saving...").disabled).toBe(true);
    fireEvent.click(button("Cancel"));
    fireEvent.click(screen.getByTestId("dialog-backdrop"));
    expect(onClose).not.toHaveBeenCalled();
    await settle();
    expect(backend.calls).toHaveLength(1);

    await act(async () => first.reject(new Error("Disposition exceeds quantity held for rework")));
    expect(screen.getByTestId("correction-error").textContent).toBe("Disposition exceeds quantity held for rework");
    expect(button("Resolve rework").disabled).toBe(false);
    expect(onDone).not.toHaveBeenCalled();
    const sent = backend.calls[0].args;
    const stored = localStorage.getItem(
      pendingKeyOf("resolve_rework", { reportId: "r1", reason: "bent", goodQty: 0, scrapQty: 2 }),
    );
    expect(stored).toBe(sent.requestKey);

    answer = () => null;
    fireEvent.click(button("Resolve rework"));
    await settle();
    expect(backend.calls).toHaveLength(2);
    expect(backend.calls[1].args.requestKey).toBe(sent.requestKey);
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes after a success even when the panel fails to reload, so the spent request is not sent again", async () => {
    const onDone = vi.fn(() => Promise.reject("Query returned no rows"));
    const { onClose } = open(onDone);
    type("Reason", "bent");
    fireEvent.click(button("Resolve rework"));
    await settle();
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
