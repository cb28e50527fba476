import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useBackupConfigStore } from "../backupConfigStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { BackupPromptDialog, fileNameOf, useBackupPrompt } from "./backupPrompt";

// Rendering can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend();
  useBackupConfigStore.setState({ triggerActions: ["restore_database", "void_vendor_bill"] });
});
afterEach(() => backend.uninstall());

/** A screen that guards one action the way real screens do. */
function Guarded({ actionId, action }: { actionId: string; action: () => void }) {
  const prompt = useBackupPrompt();
  const run = prompt.guard(actionId, action);
  return (
    <>
      <button type="button" onClick={() => void run()}>
        Start
      </button>
      <span data-testid="label">{prompt.actionLabel}</span>
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </>
  );
}

const flush = () => act(async () => undefined);
const button = (name: string) => screen.getByRole("button", { name });

describe("guarding an action", () => {
  it("runs an action that is not chosen at once, with no prompt", async () => {
    const action = vi.fn();
    render(<Guarded actionId="ship_so_line" action={action} />);
    fireEvent.click(button("Start"));
    await flush();
    expect(action).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("backup-prompt")).toBeNull();
  });

  it.each([
    ["Cancel", 0],
    ["Skip & Continue", 1],
  ])("asks first for a chosen action; %s runs it %i times and sends no backup", async (choice, runs) => {
    const action = vi.fn();
    render(<Guarded actionId="void_vendor_bill" action={action} />);
    fireEvent.click(button("Start"));
    await flush();
    expect(screen.getByRole("alertdialog").textContent).toContain("You've enabled backup prompts for: Void Vendor Bill");
    expect(screen.getByTestId("label").textContent).toBe("Void Vendor Bill");
    fireEvent.click(button(choice));
    await flush();
    expect(action).toHaveBeenCalledTimes(runs);
    expect(screen.queryByTestId("backup-prompt")).toBeNull();
    expect(screen.getByTestId("label").textContent).toBe("");
    expect(backend.names()).toEqual([]);
  });

  it("starts on Cancel, cancels on Escape and hands focus back to the button that asked", async () => {
    const action = vi.fn();
    render(<Guarded actionId="void_vendor_bill" action={action} />);
    button("Start").focus();
    fireEvent.click(button("Start"));
    await flush();
    expect(document.activeElement).toBe(button("Cancel"));
    fireEvent.keyDown(document, { key: "Escape" });
    await flush();
    expect(screen.queryByTestId("backup-prompt")).toBeNull();
    expect(action).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(button("Start"));
  });

  it("shows the id itself for an action outside the table, and a click beside the box cancels", async () => {
    useBackupConfigStore.setState({ triggerActions: ["custom_thing"] });
    const action = vi.fn();
    render(<Guarded actionId="custom_thing" action={action} />);
    fireEvent.click(button("Start"));
    await flush();
    expect(screen.getByTestId("label").textContent).toBe("custom_thing");
    fireEvent.click(screen.getByTestId("backup-prompt"));
    await flush();
    expect(action).not.toHaveBeenCalled();
    expect(screen.queryByTestId("backup-prompt")).toBeNull();
  });

  it("backs up with the label pre_action, shows the file's name for 1.2 seconds, then runs the action", async () => {
    vi.useFakeTimers();
    try {
      const answer = deferred<string>();
      backend.on("backup_auto", () => answer.promise);
      const action = vi.fn();
      render(<Guarded actionId="restore_database" action={action} />);
      fireEvent.click(button("Start"));
      await flush();
      fireEvent.click(button("Backup & Continue"));
      await flush();
      expect(backend.calls).toEqual([{ cmd: "backup_auto", args: { label: "pre_action" } }]);
      const buttons = screen.getAllByRole("button").filter((b) => b.closest("[data-testid=backup-prompt]"));
      expect(buttons.map((b) => [b.textContent, (b as HTMLButtonElement).disabled])).toEqual([
        ["Cancel", true],
        ["Skip & Continue", true],
        ["Backing up...", true],
      ]);
      // Neither a click beside the box nor Escape stops a backup under way.
      fireEvent.click(screen.getByTestId("backup-prompt"));
      fireEvent.keyDown(document, { key: "Escape" });
      answer.resolve("C:\\data\\backups/auto/pre_action_20260101.db");
      await flush();
      expect(screen.getByRole("alertdialog").textContent).toContain("Saved: pre_action_20260101.db");
      act(() => void vi.advanceTimersByTime(1199));
      expect(action).not.toHaveBeenCalled();
      await act(async () => void vi.advanceTimersByTime(1));
      expect(action).toHaveBeenCalledTimes(1);
      expect(screen.queryByTestId("backup-prompt")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("keeps the prompt open with the error when the backup fails, and runs nothing until the user chooses", async () => {
    backend.on("backup_auto", refuse("Disk full"));
    const action = vi.fn();
    render(<Guarded actionId="restore_database" action={action} />);
    fireEvent.click(button("Start"));
    await flush();
    fireEvent.click(button("Backup & Continue"));
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Backup failed: Disk full");
    expect(action).not.toHaveBeenCalled();
    expect(screen.queryByRole("button", { name: "Backup & Continue" })).toBeNull();
    expect((button("Cancel") as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(button("Skip & Continue"));
    await flush();
    expect(action).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId("backup-prompt")).toBeNull();
  });

  it("passes the action's own error to the caller", async () => {
    let caught: unknown;
    function Caller() {
      const prompt = useBackupPrompt();
      const run = prompt.guard("ship_so_line", async () => {
        throw "Line already shipped";
      });
      return <button type="button" onClick={() => run().catch((e) => (caught = e))}>Start</button>;
    }
    render(<Caller />);
    fireEvent.click(button("Start"));
    await flush();
    expect(caught).toBe("Line already shipped");
  });
});

it.each([
  ["/home/a/backups/auto/x.db", "x.db"],
  ["C:\\Users\\a\\y.db", "y.db"],
  ["plain.db", "plain.db"],
])("the file name of %s is %s", (path, name) => expect(fileNameOf(path)).toBe(name));
