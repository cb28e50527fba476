import { afterEach, describe, expect, it, vi } from "vitest";
import * as bridge from "./bridge";
import * as opening from "./opening";
import { exportAndOpen } from "./exportFile";

describe("exportAndOpen", () => {
  afterEach(() => vi.restoreAllMocks());

  it("opens the path the export answered in the desktop window, and downloads it in a browser", async () => {
    const invoke = vi.spyOn(bridge, "invoke").mockResolvedValue("/data/customers/customers_2026-12-16.csv");
    const open = vi.spyOn(opening, "openSavedFile").mockResolvedValue();
    const download = vi.spyOn(opening, "downloadSavedFile").mockReturnValue();
    const desktop = vi.spyOn(bridge, "inDesktopWindow").mockReturnValue(true);
    await expect(exportAndOpen("export_customers_csv")).resolves.toBe("/data/customers/customers_2026-12-16.csv");
    expect(invoke).toHaveBeenCalledWith("export_customers_csv");
    expect(open).toHaveBeenCalledWith("/data/customers/customers_2026-12-16.csv");
    expect(download).not.toHaveBeenCalled();

    desktop.mockReturnValue(false);
    await exportAndOpen("export_customers_csv");
    expect(open).toHaveBeenCalledTimes(1);
    expect(download).toHaveBeenCalledWith("/data/customers/customers_2026-12-16.csv");
  });

  it.each([
    ["the export", "disk full", () => vi.spyOn(bridge, "invoke").mockRejectedValue("disk full")],
    ["the opening", "The browser blocked the new tab", () => {
      vi.spyOn(bridge, "invoke").mockResolvedValue("/data/parts/parts.csv");
      vi.spyOn(bridge, "inDesktopWindow").mockReturnValue(true);
      vi.spyOn(opening, "openSavedFile").mockRejectedValue("The browser blocked the new tab");
    }],
  ])("hands a failure of %s to the caller and never throws", async (_step, message, arrange) => {
    arrange();
    const errors: string[] = [];
    await expect(exportAndOpen("export_parts_csv", (m) => errors.push(m))).resolves.toBeNull();
    expect(errors).toEqual([message]);
    await expect(exportAndOpen("export_parts_csv")).resolves.toBeNull();
  });
});
