import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openAttachment, openSavedFile } from "./opening";

describe("opening saved files", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    delete window.webkit;
  });

  describe("in a browser", () => {
    let fetchMock: ReturnType<typeof vi.fn>;
    beforeEach(() => {
      fetchMock = vi.fn();
      vi.stubGlobal("fetch", fetchMock);
    });
    afterEach(() => vi.unstubAllGlobals());

    it("fetches the file from the serve face into a new tab and runs nothing on the server", async () => {
      const tab = { opener: window } as unknown as Window;
      const open = vi.spyOn(window, "open").mockReturnValue(tab);
      await openSavedFile("/data/invoices/INV 1#?.pdf");
      await openAttachment("/data/attachments/u_a&b.png");
      expect(open.mock.calls).toEqual([
        ["/files?path=%2Fdata%2Finvoices%2FINV%201%23%3F.pdf", "_blank"],
        ["/files?attachment=%2Fdata%2Fattachments%2Fu_a%26b.png", "_blank"],
      ]);
      expect(tab.opener).toBeNull();
      expect(fetchMock).not.toHaveBeenCalled();
    });

    it("says so when the browser blocks the tab", async () => {
      vi.spyOn(window, "open").mockReturnValue(null);
      await expect(openSavedFile("/data/misc/a.txt")).rejects.toMatch(/blocked the new tab/);
    });
  });

  it("asks the back end for the desktop's opener in the window", async () => {
    const posted: string[] = [];
    window.webkit = { messageHandlers: { plixa: { postMessage: (m: string) => posted.push(m) } } };
    const open = vi.spyOn(window, "open");
    void openSavedFile("/data/invoices/INV-1.pdf");
    void openAttachment("/data/attachments/x.pdf");
    expect(posted.map((m) => JSON.parse(m))).toMatchObject([
      { cmd: "open_file", args: { path: "/data/invoices/INV-1.pdf" } },
      { cmd: "open_attachment", args: { filePath: "/data/attachments/x.pdf" } },
    ]);
    expect(open).not.toHaveBeenCalled();
  });
});
