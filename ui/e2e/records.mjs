// Helpers of the record screens' browser tests: writing rows of subsystems that have no commands yet
// straight into the served database, and reading a list's rows.
import { execFileSync } from "node:child_process";
import { join } from "node:path";

/** Runs one SQL statement on the served program's database file, waiting while the program writes. */
export function sql(server, statement) {
  execFileSync("sqlite3", ["-cmd", ".timeout 10000", join(server.dataDir, "plixa-erp.db"), statement]);
}

/** The texts of the list's name cells, in order. */
export function listedNames(page) {
  return page.$$eval(".rec-table tbody tr[data-demo-id] .rec-name", (cells) => cells.map((c) => c.textContent));
}

/** The list row that shows `name`. */
export function row(page, name) {
  return page.locator(".rec-split__list tbody tr", { has: page.locator(".rec-name", { hasText: name }) });
}

/** Fills a form dialog's fields by their labels and presses its submit button. */
export async function fillDialog(page, values, submit) {
  const dialog = page.getByRole("dialog");
  for (const [label, value] of Object.entries(values)) await dialog.getByLabel(label, { exact: true }).fill(value);
  await dialog.getByRole("button", { name: submit }).click();
  await dialog.waitFor({ state: "detached" });
}
