import { act, fireEvent, render } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useContextMenuStore, type MenuItem } from "../stores/contextMenuStore";
import { useToastStore } from "../stores/toastStore";
import { ContextMenu, copyEntry, placeMenu } from "./ContextMenu";

// Rendering the whole frame can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

const item = (label: string, extra: Partial<MenuItem> = {}): MenuItem => ({ label, action: vi.fn(), ...extra });

beforeEach(() => {
  useContextMenuStore.setState({ visible: false, x: 0, y: 0, items: [] });
  useToastStore.setState({ toasts: [] });
});

describe("placing the menu", () => {
  const three = [item("Copy C-1001"), item("Edit"), item("Delete", { divider: true })]; // 3 × 34 + 9 + 8 = 119 px
  it.each([
    ["at the pointer", 100, 100, { left: 100, top: 100 }],
    ["left of a pointer near the right edge", 1300, 100, { left: 1110, top: 100 }],
    ["above a pointer near the bottom edge", 100, 800, { left: 100, top: 681 }],
    ["exactly fitting", 1210, 781, { left: 1210, top: 781 }],
  ])("%s", (_name, x, y, corner) => {
    expect(placeMenu(x, y, three, 1400, 900)).toEqual(corner);
  });
});

describe("the context menu", () => {
  const show = (items: MenuItem[], x = 20, y = 30) => act(() => useContextMenuStore.getState().show(x, y, items));
  const labels = () => [...document.querySelectorAll(".hv-menu button")].map((b) => b.textContent);

  it("replaces a shown menu, closes on Escape or a press outside, and runs nothing then", () => {
    render(<ContextMenu />);
    const first = item("Copy SO-1");
    show([first]);
    const second = [item("Copy SO-2"), item("Select")];
    show(second, 60, 70);
    expect(labels()).toEqual(["Copy SO-2", "Select"]);
    expect((document.querySelector(".hv-menu") as HTMLElement).style.left).toBe("60px");

    fireEvent.mouseDown(document.querySelector(".hv-menu")!);
    expect(useContextMenuStore.getState().visible).toBe(true);
    act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    expect(document.querySelector(".hv-menu")).toBeNull();

    show(second);
    act(() => void fireEvent.mouseDown(document.body));
    expect(document.querySelector(".hv-menu")).toBeNull();
    expect([first, ...second].map((i) => (i.action as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([0, 0, 0]);
  });

  it("runs an entry on the press, after the menu has closed, and draws groups and destructive entries", () => {
    render(<ContextMenu />);
    let visibleWhenRun: boolean | undefined;
    const del = item("Delete", { destructive: true, divider: true, action: () => (visibleWhenRun = useContextMenuStore.getState().visible) });
    show([item("Edit"), del]);
    expect(document.querySelectorAll(".hv-menu__rule")).toHaveLength(1);
    const button = document.querySelectorAll(".hv-menu button")[1];
    expect(button.className).toContain("hv-menu__item--destructive");
    act(() => void fireEvent.mouseDown(button));
    expect(visibleWhenRun).toBe(false);
    expect(document.querySelector(".hv-menu")).toBeNull();
  });
});

describe("copy entries", () => {
  it.each([
    ["writes the number to the clipboard", async () => undefined],
    ["says so even when the clipboard refuses", async () => Promise.reject(new Error("denied"))],
  ])("%s and shows the info toast", async (_name, write) => {
    const writeText = vi.fn(write);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const entry = copyEntry("CUST-0042");
    expect(entry.label).toBe("Copy CUST-0042");
    await act(async () => entry.action());
    expect(writeText).toHaveBeenCalledWith("CUST-0042");
    expect(useToastStore.getState().toasts.map((t) => [t.type, t.message])).toEqual([["info", "Copied CUST-0042"]]);
  });
});
