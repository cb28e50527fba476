import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { MixerView } from "./MixerView";
import { MIXER_KEY } from "./mixerSetting";
// Loaded before the tests start (the mixer's panels load their screens on first use).
import "../../sales/SalesOrdersScreen";

// Rendering the whole frame can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

const panels = () => [...document.querySelectorAll(".hv-mixer__panel")].map((p) => p.getAttribute("data-view"));
const count = (label: string) => fireEvent.click(screen.getByText(label));
const pressedCount = () => document.querySelector('.hv-mixer__count[aria-pressed="true"]')?.textContent;

// A screen loads on first use: under load its module can take a while to come.
const LOADED = { timeout: 10_000 };

describe("the mixer", () => {
  it("starts with Dashboard and Sales Orders, each panel drawing that view's screen", async () => {
    render(<MixerView />);
    expect(panels()).toEqual(["dashboard", "sales_orders"]);
    expect(pressedCount()).toBe("⊟ 2");
    expect(screen.getByText("Up to 2 modules — pick any combination")).toBeTruthy();
    expect([...document.querySelectorAll(".hv-mixer__position")].map((p) => p.textContent)).toEqual(["Panel 1", "Panel 2"]);
    const drawn = [...document.querySelectorAll(".hv-mixer__panel")];
    expect(drawn[0].querySelector("[data-testid]")?.getAttribute("data-testid")).toBe("dashboard-view");
    // The second panel draws the sales orders list itself (loaded on first use), not the placeholder of a view
    // not built yet.
    await vi.waitFor(() => expect(drawn[1].querySelector('[data-testid="on-file"]')).not.toBeNull(), LOADED);
    expect(drawn[1].querySelector('[data-testid="view-placeholder"]')).toBeNull();
  });

  it("keeps hidden panels' choices and stores every change whole", () => {
    render(<MixerView />);
    count("⊞ 4");
    fireEvent.change(screen.getByLabelText("Panel 4 view"), { target: { value: "parts" } });
    count("⊟ 2");
    count("⊞ 4");
    expect(panels()).toEqual(["dashboard", "sales_orders", "invoices", "parts"]);
    expect(JSON.parse(localStorage.getItem(MIXER_KEY)!)).toEqual({ count: 4, panels: ["dashboard", "sales_orders", "invoices", "parts"] });
  });

  it.each([
    ["a count alone", '{"count":3}', 3, ["dashboard", "sales_orders", "invoices"]],
    ["not JSON", "{count", 2, ["dashboard", "sales_orders"]],
    ["a count out of range", '{"count":9,"panels":["parts","parts"]}', 2, ["parts", "parts"]],
    ["a view outside the list", '{"count":2,"panels":["settings","quotes"]}', 2, ["settings", "quotes"]],
  ])("loads %s", (_name, stored, shown, views) => {
    localStorage.setItem(MIXER_KEY, stored);
    render(<MixerView />);
    expect(panels()).toEqual(views);
    expect(document.querySelector(".hv-mixer__grid")!.className).toContain(`--${shown}`);
  });

  it("leaves the body of a panel whose stored view is not in the list empty", () => {
    localStorage.setItem(MIXER_KEY, '{"panels":["settings","quotes"]}');
    render(<MixerView />);
    const first = screen.getByTestId("mixer-panel-1");
    expect(first.querySelector(".hv-mixer__body")!.childElementCount).toBe(0);
    expect((screen.getByLabelText("Panel 1 view") as HTMLSelectElement).value).toBe("");
    fireEvent.change(screen.getByLabelText("Panel 1 view"), { target: { value: "boms" } });
    expect(panels()).toEqual(["boms", "quotes"]);
  });
});
