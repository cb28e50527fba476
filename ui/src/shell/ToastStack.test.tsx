import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { toast, useToastStore } from "../stores/toastStore";
import { ToastStack } from "./ToastStack";

// Rendering the whole frame can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  vi.useFakeTimers();
  useToastStore.setState({ toasts: [] });
});
afterEach(() => vi.useRealTimers());

const shown = () => [...document.querySelectorAll(".hv-toast__message")].map((m) => m.textContent);

it("keeps the five newest toasts, newest last, and drops each one its time after it was added", () => {
  render(<ToastStack />);
  act(() => {
    for (let i = 1; i <= 6; i++) {
      toast.info(`notice ${i}`);
      vi.advanceTimersByTime(100);
    }
  });
  expect(shown()).toEqual(["notice 2", "notice 3", "notice 4", "notice 5", "notice 6"]);
  act(() => void vi.advanceTimersByTime(4000 - 600 + 200));
  expect(shown()).toEqual(["notice 4", "notice 5", "notice 6"]);
  act(() => void vi.advanceTimersByTime(300));
  expect(shown()).toEqual([]);
  expect(document.querySelector(".hv-toasts")).toBeNull();
});

it("shows each kind with its icon, honours a duration, and closes by hand at once", () => {
  render(<ToastStack />);
  act(() => {
    toast.success("Saved");
    toast.error("Export failed: disk full", 10_000);
    toast.warning("Careful");
  });
  expect([...document.querySelectorAll(".hv-toast")].map((t) => [t.getAttribute("data-kind"), (t.firstChild as HTMLElement).dataset.icon])).toEqual([
    ["success", "check"],
    ["error", "close"],
    ["warning", "alert"],
  ]);
  act(() => void fireEvent.click(screen.getAllByRole("button", { name: "Close" })[2]));
  expect(shown()).toEqual(["Saved", "Export failed: disk full"]);
  act(() => void vi.advanceTimersByTime(4000));
  expect(shown()).toEqual(["Export failed: disk full"]);
  act(() => void vi.advanceTimersByTime(6000));
  expect(shown()).toEqual([]);
});
