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
