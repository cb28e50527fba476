// Opening what the program saved: the one place that knows the two faces open files differently. The desktop
// window asks the back end to hand the file to the desktop's opener; a browser fetches it from the serve face
// (GET /files) into a new tab, where it is shown or downloaded, since a program started on the server's side
// would open nothing in front of the person using the browser.
import { inDesktopWindow, invoke } from "./bridge";

function openInBrowser(address: string): void {
  const tab = window.open(address, "_blank");
  if (!tab) throw "The browser blocked the new tab; allow pop-ups for this page to open saved files";
  tab.opener = null;
}

/** The served page's address of a saved file (a document, a backup or a diagnostic bundle): an
 *  `<a download>` to it brings the file into the browser. */
export const savedFileAddress = (path: string) => `/files?path=${encodeURIComponent(path)}`;

/** In a browser, brings a saved file into the browser's downloads (through a link, as a click on one
 *  would, so no pop-up blocker stands in the way); in the desktop window the file is already on this
 *  machine and nothing is done. */
export function downloadSavedFile(path: string): void {
  if (inDesktopWindow()) return;
  const link = document.createElement("a");
  link.href = savedFileAddress(path);
  link.download = path.split(/[\\/]/).pop() ?? "";
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  link.remove();
}

/** Opens a saved document (the path `save_export_file` answered) or a folder inside the data folder. */
export async function openSavedFile(path: string): Promise<void> {
  if (inDesktopWindow()) {
    await invoke("open_file", { path });
    return;
  }
  openInBrowser(savedFileAddress(path));
}

/** Opens the stored copy of a recorded attachment. */
export async function openAttachment(filePath: string): Promise<void> {
  if (inDesktopWindow()) {
    await invoke("open_attachment", { filePath });
    return;
  }
  openInBrowser(`/files?attachment=${encodeURIComponent(filePath)}`);
}

/** Opens a "mailto:" message in the mail program: the desktop's through the back end, a browser's own. */
export async function openMailLink(link: string): Promise<void> {
  if (inDesktopWindow()) {
    await invoke("open_file", { path: link });
    return;
  }
  window.open(link, "_blank");
}
