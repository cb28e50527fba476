import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCompanyStore } from "../master_data/companyStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { SampleDataCard } from "./SampleDataCard";
import { SettingsMessageLine, SettingsMessageProvider } from "../kit/settingsMessage";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
beforeEach(() => {
  useCompanyStore.setState({ company: null, loading: false });
  backend = installFakeBackend().on("get_company", { name: "Ridgeline Precision Manufacturing" });
});
afterEach(() => backend.uninstall());

const settle = () => act(async () => undefined);
const draw = () =>
  render(
    <SettingsMessageProvider>
      <SettingsMessageLine line="main" />
      <SampleDataCard />
    </SettingsMessageProvider>,
  );
// The result stands in the card, under its buttons; the view's main line stays empty.
const message = () => {
  expect(screen.queryByTestId("settings-message-main")).toBeNull();
  return screen.getByTestId("settings-card-sample-data").querySelector<HTMLElement>('[data-testid="settings-message-sample"]');
};

describe("the Sample Data card", () => {
  it("loads the sample set, names its counts and re-reads the company", async () => {
    const answer = deferred();
    backend.on("seed_full_sample_data", () => answer.promise);
    draw();
    fireEvent.click(screen.getByRole("button", { name: "Load Sample Data" }));
    expect((screen.getByRole("button", { name: "Loading..." }) as HTMLButtonElement).disabled).toBe(true);
    answer.resolve({
      customers_created: 5, vendors_created: 4, parts_created: 10, contacts_created: 10, quotes_created: 3,
      sales_orders_created: 4, invoices_created: 3, pos_created: 12, po_lines_created: 42,
    });
    await settle();
    await settle();
    expect(message()!.textContent).toBe(
      "Sample data loaded: 5 customers, 4 vendors, 10 parts, 3 quotes, 4 sales orders, 3 invoices, 12 POs.",
    );
    expect(message()!.className).toContain("--ok");
    expect(backend.names()).toEqual(["seed_full_sample_data", "get_company"]);
    expect(useCompanyStore.getState().company).toEqual({ name: "Ridgeline Precision Manufacturing" });
  });

  it("clears the line, then shows the trend counts or the refusal in red", async () => {
    backend
      .on("seed_full_sample_data", refuse("Sample data already exists. Clear database first to re-seed."))
      .on("seed_trend_data", { sales_orders_created: 12, pos_created: 12, invoices_created: 12 });
    draw();
    fireEvent.click(screen.getByRole("button", { name: "Load Sample Data" }));
    await settle();
    expect(message()!.textContent).toBe("Error: Sample data already exists. Clear database first to re-seed.");
    expect(message()!.className).toContain("--error");
    const trend = deferred();
    backend.on("seed_trend_data", () => trend.promise);
    fireEvent.click(screen.getByRole("button", { name: "Load Trend Data" }));
    expect(message()).toBeNull();
    trend.resolve({ sales_orders_created: 12, pos_created: 12, invoices_created: 12 });
    await settle();
    expect(message()!.textContent).toBe("Trend data loaded: 12 SOs, 12 POs, 12 invoices across 12 months.");
    expect(backend.names()).not.toContain("get_company");
  });
});
