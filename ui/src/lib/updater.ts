// The program's updater and the process service, as the page reaches them through the shell's built-in
// operations. Updates are looked for only when the user asks (the settings' updates card).
import { invoke, listen } from "./bridge";
import type { UpdateInfo } from "./commands";
import { newUuidV4 } from "./uuid";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: Record<string, never> };

export interface Update extends UpdateInfo {
  /** Downloads the installer, has it verified and handed on; resolves once that is done. */
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>;
}

interface ProgressPayload {
  channel: string | null;
  event: DownloadEvent["event"];
  data: unknown;
}

async function downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void> {
  const channel = newUuidV4();
  const unlisten = await listen<ProgressPayload>("updater-progress", ({ payload }) => {
    if (payload?.channel === channel) onEvent({ event: payload.event, data: payload.data } as DownloadEvent);
  });
  try {
    await invoke("plugin:updater|download_and_install", { channel });
  } finally {
    unlisten();
  }
}

/** Asks the updater for a newer version; null when there is none. */
export async function checkForUpdate(options: { timeout: number }): Promise<Update | null> {
  const found = await invoke("plugin:updater|check", { timeout: options.timeout });
  if (!found) return null;
  return { ...found, downloadAndInstall };
}

/** The running version, from the shell's version query. */
export function getVersion(): Promise<string> {
  return invoke("plugin:app|version");
}

/** Restarts the program. */
export async function relaunch(): Promise<void> {
  await invoke("plugin:process|restart");
}
