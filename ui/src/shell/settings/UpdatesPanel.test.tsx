import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DownloadEvent, Update } from "../../lib/updater";
import { UpdatesPanel } from "./UpdatesPanel";

const updater = vi.hoisted(() => ({
  checkForUpdate: vi.fn(),
  getVersion: vi.fn(),
  relaunch: vi.fn(),
}));
vi.mock("../../lib/updater", () => updater);

vi.setConfig({ testTimeout: 30_000 });

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => ((resolve = a), (reject = b)));
  return { promise, resolve, reject };
}

// An update whose download the test drives: `emit` sends listener events, `finish` completes it.
function controllableUpdate(fields: Partial<Update> = {}) {
  let listener: (e: DownloadEvent) => void = () => undefined;
  const done = deferred<void>();
  const update: Update = {
    version: "1.0.2",
    date: "2026-12-01 10:00:00.0 +00:00:00",
    body: "Faster reports.",
    currentVersion: "1.0.1",
    downloadAndInstall: vi.fn((onEvent) => {
      listener = onEvent;
      return done.promise;
    }),
    ...fields,
  };
  return {
    update,
    emit: (e: DownloadEvent) => act(() => listener(e)),
    finish: () => act(async () => done.resolve()),
    fail: (why: string) => act(async () => done.reject(why)),
  };
}

const click = (name: string) => act(async () => void fireEvent.click(screen.getByRole("button", { name })));
const status = () => screen.getByTestId("updates-status").textContent;

beforeEach(() => {
  for (const f of Object.values(updater)) f.mockReset();
  updater.getVersion.mockResolvedValue("1.0.1");
  updater.relaunch.mockResolvedValue(undefined);
});

describe("UpdatesPanel", () => {
  it("shows the running version, then checks on request and reports no update with the time", async () => {
    updater.checkForUpdate.mockResolvedValue(null);
    await act(async () => void render(<UpdatesPanel />));
    expect(screen.getByTestId("updates-current").textContent).toBe("Current v1.0.1HV-QUOR-001");
    expect(screen.getByText("Check for new versions of Quorvalinde. Downloads are verified before installation.")).toBeTruthy();

    await click("Check for updates");
    expect(updater.checkForUpdate).toHaveBeenCalledWith({ timeout: 15000 });
    expect(status()).toMatch(/^No updates available · checked \S/);
    await click("Check again");
    expect(updater.checkForUpdate).toHaveBeenCalledTimes(2);
  });

  it("offers no second operation while a check runs, and shows a dash when the version cannot be read", async () => {
    updater.getVersion.mockRejectedValue("plugin:app|version not allowed");
    const pending = deferred<null>();
    updater.checkForUpdate.mockReturnValue(pending.promise);
    await act(async () => void render(<UpdatesPanel />));
    expect(screen.getByTestId("updates-version").textContent).toBe("v—");
    await click("Check for updates");
    const busy = screen.getByRole("button", { name: "Checking…" }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect(screen.getAllByRole("button")).toHaveLength(1);
    await act(async () => pending.resolve(null));
  });

  it("installs an offered update with progress, then restarts", async () => {
    const { update, emit, finish } = controllableUpdate();
    updater.checkForUpdate.mockResolvedValue(update);
    await act(async () => void render(<UpdatesPanel />));
    await click("Check for updates");
    const box = screen.getByTestId("updates-available");
    expect(box.textContent).toContain("Update available");
    expect(box.textContent).toContain("v1.0.2");
    expect(screen.getByTestId("updates-date").textContent).toBe("2026-12-01");
    expect(screen.getByTestId("updates-notes").textContent).toBe("Faster reports.");

    await click("Download & install");
    expect(status()).toBe("Downloading · 0%");
    emit({ event: "Started", data: { contentLength: 200 } });
    emit({ event: "Progress", data: { chunkLength: 50 } });
    expect(status()).toBe("Downloading · 25%");
    emit({ event: "Progress", data: { chunkLength: 101 } });
    expect(status()).toBe("Downloading · 76%");
    expect((screen.getByTestId("updates-bar") as HTMLElement).style.width).toBe("76%");
    expect(screen.queryAllByRole("button")).toHaveLength(0);
    emit({ event: "Finished" });
    expect(status()).toBe("Installed · restarting…");
    expect(updater.relaunch).not.toHaveBeenCalled();
    await finish();
    expect(updater.relaunch).toHaveBeenCalledTimes(1);
  });

  it("stays at 0 % when the size is not announced, and leaves out absent notes and date", async () => {
    const { update, emit, finish } = controllableUpdate({ date: null, body: undefined });
    updater.checkForUpdate.mockResolvedValue(update);
    await act(async () => void render(<UpdatesPanel />));
    await click("Check for updates");
    expect(screen.queryByTestId("updates-date")).toBeNull();
    expect(screen.queryByTestId("updates-notes")).toBeNull();
    await click("Download & install");
    emit({ event: "Started", data: {} });
    emit({ event: "Progress", data: { chunkLength: 4096 } });
    expect(status()).toBe("Downloading · 0%");
    expect((screen.getByTestId("updates-bar") as HTMLElement).style.width).toBe("0%");
    emit({ event: "Finished" });
    await finish();
    expect(status()).toBe("Installed · restarting…");
  });

  it("maps failures of check, download and restart, and Retry checks again", async () => {
    updater.checkForUpdate.mockRejectedValueOnce("network error: Couldn't connect to server");
    await act(async () => void render(<UpdatesPanel />));
    await click("Check for updates");
    expect(screen.getByTestId("updates-error").textContent).toBe(
      "Update unavailableCould not reach the update service. Check your connection and try again.Retry",
    );

    const { update, fail } = controllableUpdate();
    updater.checkForUpdate.mockResolvedValueOnce(update);
    await click("Retry");
    await click("Download & install");
    await fail("signature verification failed: the signature does not match the download");
    expect(screen.getByTestId("updates-error").textContent).toContain(
      "The update could not be verified and was not installed. Please contact support.",
    );
    expect(updater.relaunch).not.toHaveBeenCalled();
    expect(update.downloadAndInstall).toHaveBeenCalledTimes(1);

    const second = controllableUpdate();
    updater.checkForUpdate.mockResolvedValueOnce(second.update);
    updater.relaunch.mockRejectedValueOnce("plugin:process|restart is not available");
    await click("Retry");
    expect(updater.checkForUpdate).toHaveBeenCalledTimes(3);
    await click("Download & install");
    await second.finish();
    expect(screen.getByTestId("updates-error").textContent).toContain(
      "The update could not be completed. plugin:process|restart is not available",
    );
  });
});
