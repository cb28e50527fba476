import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "../../test/fakeBackend";
import { ConfirmDialog, FormDialog, TextField } from "./index";

// Rendering the whole frame can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

const byText = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text)!;

describe("FormDialog", () => {
  it("submits once for a double click, ignores Cancel and the backdrop meanwhile, and reopens for the next try", async () => {
    const run = deferred();
    const onSubmit = vi.fn(() => run.promise);
    const onClose = vi.fn();
    render(<FormDialog title="New Customer" onSubmit={onSubmit} onClose={onClose} submitLabel="Create" />);

    const submit = byText("Create");
    fireEvent.click(submit);
    fireEvent.click(submit);
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(byText("Saving...").disabled).toBe(true);
    fireEvent.click(byText("Cancel"));
    fireEvent.click(screen.getByTestId("dialog-backdrop"));
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => run.resolve(undefined));
    expect(byText("Create").disabled).toBe(false);
    fireEvent.click(byText("Cancel"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stays open with its fields after a failed submission, enabled again", async () => {
    const failure = deferred();
    function Form() {
      const [name, setName] = useState("Acme");
      return (
        <FormDialog title="Edit" onClose={() => undefined} onSubmit={() => failure.promise}>
          <TextField label="Name" value={name} onChange={setName} required />
        </FormDialog>
      );
    }
    render(<Form />);
    fireEvent.click(byText("Save"));
    await act(async () => failure.reject("Customer not found"));
    expect(byText("Save").disabled).toBe(false);
    expect((screen.getByLabelText(/Name/) as HTMLInputElement).value).toBe("Acme");
  });

  it("shows a refusal inside itself, and a required field left empty at the field without submitting", async () => {
    const onSubmit = vi.fn(() => Promise.reject("Accounting period 2026-12 is locked"));
    function Form() {
      const [name, setName] = useState("");
      return (
        <FormDialog title="New Part" onClose={() => undefined} onSubmit={onSubmit} submitLabel="Create">
          <TextField label="Name" value={name} onChange={setName} required />
        </FormDialog>
      );
    }
    render(<Form />);
    const input = screen.getByLabelText(/Name/) as HTMLInputElement;
    fireEvent.change(input, { target: { value: "   " } });
    await act(async () => void fireEvent.click(byText("Create")));
    expect(onSubmit).not.toHaveBeenCalled();
    expect(screen.getByText("Name is required")).toBeTruthy();
    expect(document.activeElement).toBe(input);

    fireEvent.change(input, { target: { value: "Bolt" } });
    expect(screen.queryByText("Name is required")).toBeNull();
    await act(async () => void fireEvent.submit(document.querySelector("form")!));
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("alert").textContent).toBe("Accounting period 2026-12 is locked");
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("does nothing while its caller says it is loading", () => {
    const onSubmit = vi.fn();
    render(<FormDialog title="Edit" onClose={() => undefined} onSubmit={onSubmit} loading />);
    fireEvent.click(byText("Saving..."));
    fireEvent.submit(document.querySelector("form")!);
    expect(onSubmit).not.toHaveBeenCalled();
  });
});

describe("ConfirmDialog", () => {
  it("cancels on the dimmed area but not inside its card, and confirms with its label", () => {
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    render(<ConfirmDialog title="Delete customer?" message="This cannot be undone." confirmLabel="Delete" destructive onConfirm={onConfirm} onCancel={onCancel} />);
    fireEvent.click(screen.getByText("This cannot be undone."));
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId("dialog-backdrop"));
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(byText("Delete").className).toBe("btn btn-danger");
    fireEvent.click(byText("Delete"));
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it("reads Confirm in the primary style by default", () => {
    render(<ConfirmDialog title="Mark sent?" message="" onConfirm={() => undefined} onCancel={() => undefined} />);
    expect(byText("Confirm").className).toBe("btn btn-primary");
  });
});

describe("the dialog frame", () => {
  function Opener({ confirm = false }: { confirm?: boolean }) {
    const [open, setOpen] = useState(false);
    return (
      <>
        <button type="button" onClick={() => setOpen(true)}>
          Open
        </button>
        {open && !confirm && (
          <FormDialog title="Edit" onClose={() => setOpen(false)} onSubmit={() => undefined}>
            <TextField label="First" value="" onChange={() => undefined} />
            <TextField label="Second" value="" onChange={() => undefined} />
          </FormDialog>
        )}
        {open && confirm && <ConfirmDialog title="Delete part?" subject="P-1001 — Bolt" message="This part will be deactivated." destructive onConfirm={() => undefined} onCancel={() => setOpen(false)} />}
      </>
    );
  }
  const key = (k: string, shiftKey = false) => fireEvent.keyDown(document.activeElement ?? document.body, { key: k, shiftKey });

  it("focuses the first field, keeps Tab inside, and on Escape closes and gives focus back to its opener", () => {
    render(<Opener />);
    const opener = byText("Open");
    opener.focus();
    fireEvent.click(opener);
    expect(document.activeElement).toBe(screen.getByLabelText("First"));
    key("Tab", true);
    expect(document.activeElement).toBe(byText("Save"));
    key("Tab");
    expect(document.activeElement).toBe(screen.getByLabelText("First"));
    key("Escape");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("gives focus back to its opener on Escape when a field of its own took focus as it mounted", () => {
    function AutoOpener() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Open
          </button>
          {open && (
            <FormDialog title="Report production" onClose={() => setOpen(false)} onSubmit={() => undefined}>
              <input aria-label="Good quantity" autoFocus />
            </FormDialog>
          )}
        </>
      );
    }
    render(<AutoOpener />);
    const opener = byText("Open");
    opener.focus();
    fireEvent.click(opener);
    expect(document.activeElement).toBe(screen.getByLabelText("Good quantity"));
    key("Escape");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it("starts a destructive confirmation on Cancel, names its record, and closes on Escape", () => {
    render(<Opener confirm />);
    const opener = byText("Open");
    opener.focus();
    fireEvent.click(opener);
    expect(document.activeElement).toBe(byText("Cancel"));
    expect(screen.getByTestId("dialog-subject").textContent).toBe("P-1001 — Bolt");
    key("Escape");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it.each([
    ["a plain question", {}, "Complete"],
    ["an action that cannot be taken back", { irreversible: true }, "Cancel"],
  ])("starts %s on %s", (_what, props, first) => {
    render(<ConfirmDialog title="Complete Work Order" message="" confirmLabel="Complete" {...props} onConfirm={() => undefined} onCancel={() => undefined} />);
    expect(document.activeElement).toBe(byText(first));
    expect(byText("Complete").className).toBe("btn btn-primary");
  });

  it("keeps a confirmation open with the refusal when its action is refused", async () => {
    render(<ConfirmDialog title="Delete customer?" message="" onConfirm={() => Promise.reject("Customer not found")} onCancel={() => undefined} />);
    await act(async () => void fireEvent.click(byText("Confirm")));
    expect(screen.getByRole("alert").textContent).toBe("Customer not found");
    expect(screen.getByRole("alertdialog")).toBeTruthy();
  });
});

describe("TextField", () => {
  it("ties its label, marks a required field, and describes the input by its error", () => {
    const onChange = vi.fn();
    render(<TextField label="Email" value="" onChange={onChange} required error="Email is required" />);
    const input = screen.getByLabelText("Email *") as HTMLInputElement;
    expect(input.getAttribute("aria-invalid")).toBe("true");
    expect(document.getElementById(input.getAttribute("aria-describedby")!)?.textContent).toBe("Email is required");
    fireEvent.change(input, { target: { value: "a@b.c" } });
    expect(onChange).toHaveBeenCalledWith("a@b.c");
  });
});
