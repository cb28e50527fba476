import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCompanyStore } from "../companyStore";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { SettingsView } from "../../shell/settings/SettingsView";
import { OnboardingWizard } from "./OnboardingWizard";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
let onboarded: boolean;
beforeEach(() => {
  onboarded = false;
  useCompanyStore.setState({ company: null, loading: false });
  backend = installFakeBackend()
    .on("update_company", null)
    .on("complete_onboarding", () => {
      onboarded = true;
      return null;
    })
    .on("get_company", () => ({ name: "My Company", onboarding_complete: onboarded }));
});
afterEach(() => backend.uninstall());

async function settle() {
  await act(async () => {
    for (let i = 0; i < 8; i++) await Promise.resolve();
  });
}
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label, { exact: false }), { target: { value } });
const argsOf = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

describe("the onboarding wizard", () => {
  it("finishes with every field empty as My Company with nulls and the chosen terms, then reloads the company", async () => {
    const tour = vi.fn();
    render(<OnboardingWizard startTour={tour} />);
    expect(screen.getByText("Welcome to Quorvalinde")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();
    click("Continue");
    expect(screen.getByText("Preferences")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Default Payment Terms"), { target: { value: "Due on Receipt" } });
    click("Continue");
    click("Get Started");
    expect(screen.getAllByRole("button", { name: "Saving..." }).map((b) => (b as HTMLButtonElement).disabled)).toEqual([true, true]);
    await settle();
    expect(backend.names()).toEqual(["update_company", "get_company", "complete_onboarding", "get_company"]);
    expect(argsOf("update_company")).toEqual([
      { input: { name: "My Company", address: null, phone: null, email: null, tax_id: null, default_terms: "Due on Receipt" } },
    ]);
    expect(useCompanyStore.getState().company?.onboarding_complete).toBe(true);
    expect(tour).not.toHaveBeenCalled();
  });

  it("keeps what was typed when going back, sends it untrimmed, and starts the tour from its button", async () => {
    const tour = vi.fn();
    render(<OnboardingWizard startTour={tour} />);
    type("Company Name", " Acme ");
    type("Email", "ops@acme.example");
    click("Continue");
    click("Back");
    expect((screen.getByLabelText("Company Name", { exact: false }) as HTMLInputElement).value).toBe(" Acme ");
    click("Continue");
    click("Continue");
    click("Take the Tour →");
    await settle();
    expect(argsOf("update_company")[0]).toEqual({
      input: { name: " Acme ", address: null, phone: null, email: "ops@acme.example", tax_id: null, default_terms: "Net 30" },
    });
    expect(tour).toHaveBeenCalledTimes(1);
  });

  it("stays on its last step with the reason and starts no tour when saving fails", async () => {
    backend.on("complete_onboarding", refuse("database is locked"));
    const tour = vi.fn();
    render(<OnboardingWizard startTour={tour} />);
    click("Continue");
    click("Continue");
    click("Take the Tour →");
    await settle();
    expect(screen.getByText("You're all set!")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Take the Tour →" })).toHaveProperty("disabled", false);
    expect(screen.getByRole("alert").textContent).toBe("database is locked");
    expect(tour).not.toHaveBeenCalled();
  });
});

describe("the company section of the settings", () => {
  const STORED = { name: "Acme", address: "1 Mill Rd", phone: null, email: "ops@acme.example", tax_id: null, default_terms: "", default_currency: "USD", onboarding_complete: true };

  it("shows the stored profile, refuses an emptied name with the reason, and reports the save", async () => {
    backend.on("get_company", STORED);
    render(<SettingsView />);
    await settle();
    const value = (label: string) => (screen.getByLabelText(label, { exact: false }) as HTMLInputElement).value;
    expect(["Company Name", "Address", "Phone", "Email", "Tax ID / EIN", "Default Payment Terms"].map(value)).toEqual([
      "Acme", "1 Mill Rd", "", "ops@acme.example", "", "Net 30",
    ]);
    type("Company Name", " ");
    type("Address", "");
    fireEvent.change(screen.getByLabelText("Default Payment Terms"), { target: { value: "Net 60" } });
    click("Save Settings");
    await settle();
    expect(argsOf("update_company")).toEqual([]);
    expect(screen.getByTestId("settings-message-main").textContent).toBe("Error: Company name cannot be cleared");

    type("Company Name", "Acme Tools");
    click("Save Settings");
    await settle();
    expect(argsOf("update_company")).toEqual([{ input: { name: "Acme Tools", address: null, phone: null, email: "ops@acme.example", tax_id: null, default_terms: "Net 60" } }]);
    expect(screen.getByTestId("settings-message-main").textContent).toBe("Settings saved.");
  });

  it("reports a failed save in red", async () => {
    backend.on("get_company", STORED).on("update_company", refuse("database is locked"));
    render(<SettingsView />);
    await settle();
    click("Save Settings");
    await settle();
    const line = screen.getByTestId("settings-message-main");
    expect(line.textContent).toBe("Error: database is locked");
    expect(line.className).toContain("--error");
  });
});
