import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCompanyStore } from "../master_data/companyStore";
import { useErpStore } from "../stores/erpStore";
import { useProductionBoardStore } from "./productionBoardStore";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { DashboardView } from "../exchange/dashboard/DashboardView";
import { ProductionBoardView } from "./ProductionBoardView";
import { kpiCards } from "./ProductionKpiStrip";
import { TODAY_COLUMN, cacheWorkCenterBoard, weekdayColumn } from "./workCenterBoard";

vi.setConfig({ testTimeout: 30_000 });

const cells = (...pairs: [number, number][]) => pairs.map(([blue, red]) => ({ blue, red }));
const BOARD = {
  generated_at: "2026-03-04 09:15",
  week_label: "Week of Mar 2, 2026",
  weekday_labels: ["Mon 3/2", "Tue 3/3", "Wed 3/4", "Thu 3/5", "Fri 3/6"],
  row_labels: ["Cutting", "Total (work center)", "Total"],
  grid: {
    Cutting: cells([2, 1], [0, 3], [0, 0], [1, 0], [0, 0]),
    "Total (work center)": cells([0, 0], [0, 0], [0, 0], [0, 0], [0, 0]),
    Total: cells([2, 1], [0, 3], [0, 0], [1, 0], [0, 0]),
  },
};
const KPIS = { total_backlog: 1234.5, open_lines: 3, overdue_lines: 0, open_pos: 2, total_po_value: 9999.49, avg_lines_per_po: 2.25, as_of: "2026-03-04" };

let backend: FakeBackend;
beforeEach(() => {
  cacheWorkCenterBoard(null);
  useProductionBoardStore.setState({ board: null, kpis: null, loading: false, error: null });
  useCompanyStore.setState({ company: null, loading: false });
  backend = installFakeBackend().on("fetch_production_board", BOARD).on("get_current_kpis", KPIS);
});
afterEach(() => backend.uninstall());

async function settle() {
  await act(async () => {
    for (let i = 0; i < 6; i++) await Promise.resolve();
  });
}
const count = (cmd: string) => backend.names().filter((n) => n === cmd).length;
const rowCells = (row: number) => [...document.querySelectorAll("[data-testid=wcb-row]")][row].querySelectorAll("[data-testid=wcb-cell]");

describe("the work-center board", () => {
  it("counts each cell in blue and red, a faint dash for none, and marks today's column", async () => {
    render(<ProductionBoardView />);
    await settle();
    expect(screen.getByText("Week of Mar 2, 2026 · Updated 2026-03-04 09:15")).toBeTruthy();
    const first = rowCells(0);
    expect(first[0].textContent).toBe("2/1");
    expect(first[0].querySelector(".wcb-blue")?.textContent).toBe("2");
    expect(first[0].querySelector(".wcb-red")?.textContent).toBe("1");
    expect(first[1].textContent).toBe("3");
    expect(first[1].querySelector(".wcb-red")).toBeTruthy();
    expect(first[1].querySelector(".wcb-blue")).toBeNull();
    expect(first[2].querySelector(".wcb-none")?.textContent).toBe("-");
    // A work center named like the total row keeps a row of its own; only the last row is the total.
    const rows = [...document.querySelectorAll("[data-testid=wcb-row]")];
    expect(rows.map((r) => r.classList.contains("wcb-row--total"))).toEqual([false, false, true]);
    const heads = [...document.querySelectorAll("th")].map((th) => th.textContent);
    expect(heads[TODAY_COLUMN + 1]).toMatch(/ ●$/);
    expect(heads.filter((h) => h?.endsWith(" ●"))).toHaveLength(1);
    expect(rowCells(2)[TODAY_COLUMN].className).toContain("wcb-cell--today");
  });

  it.each([
    ["Monday", "2026-03-02T12:00:00", 0],
    ["Wednesday", "2026-03-04T12:00:00", 2],
    ["Friday", "2026-03-06T12:00:00", 4],
    ["Saturday", "2026-03-07T12:00:00", 4],
    ["Sunday", "2026-03-08T12:00:00", 4],
  ])("marks %s as column %#", (_day, local, column) => {
    expect(weekdayColumn(new Date(local))).toBe(column);
  });

  it("shows the cached board when opened again, fetches on Refresh, and keeps the grid under a failed refresh", async () => {
    const first = render(<ProductionBoardView />);
    await settle();
    first.unmount();
    render(<ProductionBoardView />);
    await settle();
    expect(count("fetch_production_board")).toBe(1);
    expect(rowCells(0)[0].textContent).toBe("2/1");

    backend.on("fetch_production_board", refuse("DB lock: poisoned lock: another task failed inside"));
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    expect(screen.getByRole("button", { name: "Fetching..." })).toHaveProperty("disabled", true);
    await settle();
    expect(count("fetch_production_board")).toBe(2);
    expect(screen.getByRole("alert").textContent).toBe("DB lock: poisoned lock: another task failed inside");
    expect(rowCells(0)[0].textContent).toBe("2/1");
    expect(screen.getByRole("button", { name: "Refresh" })).toHaveProperty("disabled", false);
  });

  it("says it is loading until the first board arrives", async () => {
    backend.on("fetch_production_board", () => new Promise(() => undefined));
    render(<ProductionBoardView />);
    await settle();
    expect(screen.getByText("Loading work orders...")).toBeTruthy();
  });
});

describe("the key figures", () => {
  it("rounds the backlog to whole dollars and the lines per order to one decimal, overdue red only above zero", () => {
    const cards = kpiCards(KPIS);
    expect(cards.map((c) => [c.label, c.value])).toEqual([
      ["Total Backlog", "$1,235"],
      ["Open POs", "2"],
      ["Open Lines", "3"],
      ["Overdue Lines", "0"],
      ["PO Value", "$9,999"],
      ["Avg Lines/PO", "2.3"],
    ]);
    expect(cards[3].tone).toBe("green");
    expect(kpiCards({ ...KPIS, overdue_lines: 2 })[3].tone).toBe("red");
  });
});

describe("the dashboard", () => {
  const open = (board: unknown, company: unknown) => {
    backend.on("get_production_board", board).on("get_company", company);
    render(<DashboardView />);
    return settle();
  };
  const done = { name: "Acme", onboarding_complete: true };

  it("shows no production module while the station board has no open lines, even with open work orders", async () => {
    await open({ cells: [], total_lines: 0, total_overdue: 0, as_of: "2026-03-04" }, done);
    expect(screen.getByTestId("dashboard-view")).toBeTruthy();
    expect(screen.queryByTestId("dashboard-module-board")).toBeNull();
    expect(backend.names()).toEqual(expect.arrayContaining(["get_company", "get_production_board", "get_current_kpis"]));
  });

  it("shows the key figures and the grid while lines are open, and links to the orders", async () => {
    await open({ cells: [], total_lines: 4, total_overdue: 1, as_of: "2026-03-04" }, done);
    await settle();
    expect(screen.getByTestId("dashboard-module-board")).toBeTruthy();
    expect(screen.getByText("$1,235")).toBeTruthy();
    expect(rowCells(0)[0].textContent).toBe("2/1");
    fireEvent.click(screen.getByText("View orders →"));
    expect(useErpStore.getState().currentView).toBe("orders");
  });

  it("shows the wizard in place of everything until onboarding is done", async () => {
    await open({ total_lines: 4 }, { name: "My Company", onboarding_complete: false });
    expect(screen.getByTestId("onboarding-wizard")).toBeTruthy();
    expect(screen.queryByTestId("dashboard-view")).toBeNull();
  });

  it("without a company record shows its normal content, the board failure in its banner, and Refresh fetches both again", async () => {
    backend.on("get_company", refuse("Query returned no rows")).on("get_production_board", refuse("no such table: order_lines"));
    render(<DashboardView />);
    await settle();
    expect(screen.queryByTestId("onboarding-wizard")).toBeNull();
    expect(screen.getByRole("alert").textContent).toBe("no such table: order_lines");
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    await settle();
    expect(count("get_production_board")).toBe(2);
    expect(count("get_current_kpis")).toBe(2);
  });
});
