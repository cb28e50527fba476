// The set-up wizard on a fresh database in a browser over the real program: it greets the user in
// place of the dashboard, walks through the three steps, saves the company and never shows again; the
// settings' company section then shows what was entered and saves changes.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, pageCommands, openServedPage } from "./harness.mjs";

describe("the onboarding wizard", () => {
  let served;
  let page;
  let problems;

  const call = (cmd, args) => pageCommands(page).call(cmd, args);
  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });
  const field = (label) => page.getByLabel(label, { exact: false });

  before(async () => {
    ({ page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

  it("greets a new database, keeps what was typed across steps, and saves the company on Get Started", async () => {
    await page.getByText("Welcome to Quorvalinde", { exact: true }).waitFor();
    assert.equal(await page.getByTestId("dashboard-view").count(), 0);
    await shot("onboarding-step1.png");
    await field("Company Name").fill("Harrow Wire Works");
    await field("Address").fill("9 Foundry Lane, Millbrook, ST 12345");
    await field("Email").fill("office@harrow.example");
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByText("Set your default payment terms. You can change these later in Settings.", { exact: true }).waitFor();
    await page.getByLabel("Default Payment Terms").selectOption("Due on Receipt");
    await shot("onboarding-step2.png");
    await page.getByRole("button", { name: "Back" }).click();
    assert.equal(await field("Company Name").inputValue(), "Harrow Wire Works");
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByText("You're all set!", { exact: true }).waitFor();
    await shot("onboarding-step3.png");
    await page.getByRole("button", { name: "Get Started" }).click();
    await page.getByTestId("dashboard-view").waitFor();
    assert.equal(await page.getByTestId("onboarding-wizard").count(), 0);

    const { ok: company } = await call("get_company", {});
    assert.deepEqual(company, {
      name: "Harrow Wire Works",
      address: "9 Foundry Lane, Millbrook, ST 12345",
      phone: null,
      email: "office@harrow.example",
      tax_id: null,
      default_terms: "Due on Receipt",
      default_currency: "USD",
      onboarding_complete: true,
    });
    await shot("onboarding-done-dashboard.png");

    // A reload goes straight to the dashboard.
    await page.reload();
    await page.getByTestId("dashboard-view").waitFor();
    assert.equal(await page.getByTestId("onboarding-wizard").count(), 0);
  });

  it("shows the company in the settings, refuses an emptied name and saves a change", async () => {
    await page.locator('.hv-nav__entry[data-view="settings"]').first().click();
    await page.getByText("Company Information", { exact: true }).waitFor();
    assert.equal(await field("Company Name").inputValue(), "Harrow Wire Works");
    assert.equal(await page.getByLabel("Default Payment Terms").inputValue(), "Due on Receipt");
    await field("Company Name").fill("");
    await field("Phone").fill("(555) 010-2000");
    await page.getByLabel("Default Payment Terms").selectOption("Net 45");
    await page.getByRole("button", { name: "Save Settings" }).click();
    await page.getByTestId("settings-message-main").filter({ hasText: "Error: Company name cannot be cleared" }).waitFor();
    assert.notEqual((await call("get_company", {})).ok.phone, "(555) 010-2000", "nothing was saved");
    await field("Company Name").fill("Harrow Wire Works");
    await page.getByRole("button", { name: "Save Settings" }).click();
    await page.getByTestId("settings-message-main").filter({ hasText: "Settings saved." }).waitFor();
    await shot("settings-company.png");
    const { ok: company } = await call("get_company", {});
    assert.equal(company.name, "Harrow Wire Works");
    assert.equal(company.phone, "(555) 010-2000");
    assert.equal(company.default_terms, "Net 45");
    assert.deepEqual(problems, []);
  });
});
