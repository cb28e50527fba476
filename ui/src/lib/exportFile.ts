// The "Export CSV" buttons of the record lists: run one export command (it takes no arguments and answers the
// written file's full path), then open that file at once. Each screen decides what a failure shows, so the
// helper hands the failure's text to the caller and never throws.
import { errorText, inDesktopWindow, invoke } from "./bridge";
import { downloadSavedFile, openSavedFile } from "./opening";
import type { CommandName } from "./commands";

/** The commands that write an export file and answer its path. */
export type ExportCommand = Extract<CommandName, `export_${string}`>;

/** Runs `command`, opens the file it wrote and answers its path; on a failure of either step answers null
 *  after passing the error's text to `onError` (left out, the failure is dropped). */
export async function exportAndOpen(command: ExportCommand, onError?: (message: string) => void): Promise<string | null> {
  try {
    const path: string = await invoke(command);
    // A browser downloads the file; the desktop window opens it.
    if (inDesktopWindow()) await openSavedFile(path);
    else downloadSavedFile(path);
    return path;
  } catch (reason) {
    onError?.(errorText(reason));
    return null;
  }
}
