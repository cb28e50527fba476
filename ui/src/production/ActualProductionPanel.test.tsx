import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ProductionReportLine } from "../purchasing/commands";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { ActualProductionPanel } from "./ActualProductionPanel";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
let history: ProductionReportLine[];

const line = (id: string, extra: Partial<ProductionReportLine> = {}): ProductionReportLine => ({
  id,
  date: "2026-12-16 07:41:35",
  good: 6,
  scrap: 1,
  rework: 1,
  held: 1,
  recovered_good: 0,
  rework_scrap: 0,
  reason: "first shift",
  ...extra,
});

beforeEach(() => {
  history = [];
  backend = installFakeBackend()
    .on("get_production_history", () => history)
    .on("report_production", (args) => {
      history = [...history, line("r9", { good: args.goodQty as number, held: 0, rework: 0, reason: args.reason as string })];
      return "r9";
    })
    .on("resolve_rework", () => {
      history = history.map((r) => ({ ...r, held: 0, recovered_good: 1 }));
      return null;
    });
});
afterEach(() => backend.uninstall());

const settle = () => act(async () => undefined);
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);
const reports = () => screen.queryAllByTestId("production-report");

describe("the actual production panel", () => {
  it("lists each report as one line with its reason and offers rework only where units are held", async () => {
    history = [
      line("r1"),
      line("r2", { good: 2.5, scrap: 0, rework: 3, held: 0, recovered_good: 2, rework_scrap: 1, reason: "second" }),
      line("r3", { rework: 1, held: -0.0000004, recovered_good: 1.0000004, reason: "tolerance" }),
    ];
    render(<ActualProductionPanel workOrder={{ id: "wo1", status: "complete" }} />);
    await settle();
    expect(backend.calls[0]).toEqual({ cmd: "get_production_history", args: { woId: "wo1" } });
    expect(screen.getByText("Actual production")).toBeTruthy();
    expect(
      screen.getByText("Good output enters finished stock. Scrap is expensed. Rework material stays in work in progress until resolved."),
    ).toBeTruthy();
    const [first, second, third] = reports();
    expect(first.firstElementChild!.textContent).toBe(
      "2026-12-16 07:41:35: good 6 · scrap 1 · sent to rework 1 · still held 1  ·  rework recovered 0  ·  rework scrapped 0",
    );
    expect(within(first).getByText("first shift")).toBeTruthy();
    expect(second.firstElementChild!.textContent).toContain("good 2.5 · scrap 0 · sent to rework 3 · still held 0");
    // Held units are resolvable on a complete work order too; none below zero.
    expect(within(first).queryByText("Resolve rework")).toBeTruthy();
    expect(within(second).queryByText("Resolve rework")).toBeNull();
    expect(within(third).queryByText("Resolve rework")).toBeNull();
    expect(button("Report production")).toBeUndefined();
  });

  it("reports production through the correction dialog and reloads the history and the work order", async () => {
    const onChanged = vi.fn();
    render(<ActualProductionPanel workOrder={{ id: "wo1", status: "in_progress" }} onChanged={onChanged} />);
    await settle();
    expect(reports()).toHaveLength(0);
    fireEvent.click(button("Report production")!);
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText(/^Report newly processed units, not cumulative totals\./)).toBeTruthy();
    for (const label of ["Good quantity", "Scrap quantity", "Hold for rework"])
      expect((within(dialog).getByLabelText(label) as HTMLInputElement).value).toBe("0");
    fireEvent.change(within(dialog).getByLabelText("Good quantity"), { target: { value: "4" } });
    fireEvent.change(within(dialog).getByLabelText("Reason"), { target: { value: "shift 2" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Report production" }));
    await settle();

    const sent = backend.calls.find((c) => c.cmd === "report_production")!.args;
    expect(sent).toMatchObject({ woId: "wo1", reason: "shift 2", goodQty: 4, scrapQty: 0, reworkQty: 0 });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(reports()).toHaveLength(1);
  });

  it("resolves rework with the held quantity in its description", async () => {
    history = [line("r1", { held: 2 })];
    render(<ActualProductionPanel workOrder={{ id: "wo1", status: "in_progress" }} />);
    await settle();
    fireEvent.click(within(reports()[0]).getByText("Resolve rework"));
    const dialog = screen.getByRole("dialog");
    expect(
      within(dialog).getByText(
        "Resolve up to 2 held units. Their existing material cost moves from work in progress; no additional material is consumed.",
      ),
    ).toBeTruthy();
    expect(within(dialog).queryByLabelText("Hold for rework")).toBeNull();
    fireEvent.change(within(dialog).getByLabelText("Good quantity"), { target: { value: "1" } });
    fireEvent.change(within(dialog).getByLabelText("Reason"), { target: { value: "reworked" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Resolve rework" }));
    await settle();
    expect(backend.calls.find((c) => c.cmd === "resolve_rework")!.args).toMatchObject({
      reportId: "r1",
      goodQty: 1,
      scrapQty: 0,
      reason: "reworked",
    });
    expect(within(reports()[0]).queryByText("Resolve rework")).toBeNull();
  });

  it("shows a failing history as an alert and reloads when the status changes", async () => {
    backend.on("get_production_history", refuse("no such table: production_reports"));
    const view = render(<ActualProductionPanel workOrder={{ id: "wo1", status: "draft" }} />);
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("no such table: production_reports");
    backend.on("get_production_history", () => [line("r1")]);
    view.rerender(<ActualProductionPanel workOrder={{ id: "wo1", status: "in_progress" }} />);
    await settle();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(reports()).toHaveLength(1);
    expect(backend.names().filter((n) => n === "get_production_history")).toHaveLength(2);
  });
});
