// Printing a document from a screen: draw it, save its bytes in the export folder of its kind, then open the
// saved file, warning in a toast when the desktop cannot open it (the file stays saved).
import { errorText, invoke } from "../lib/bridge";
import { openSavedFile } from "../lib/opening";
import { newLetterDocument, type DrawDocument } from "../lib/pdf";
import { toast } from "../stores/toastStore";

export const OPEN_WARNING_MS = 15_000;

/**
 * Draws the document, saves its bytes as `fileName` in the folder of `kind`, then opens the saved file.
 * A failure to draw or save reaches the caller; a failure to open only warns, the file stays saved.
 */
export async function savePdfAndOpen(draw: DrawDocument, fileName: string, kind: string): Promise<string> {
  const doc = await newLetterDocument();
  draw(doc);
  const bytes = new Uint8Array(doc.output("arraybuffer"));
  const path = await invoke("save_export_file", { data: Array.from(bytes), filename: fileName, kind });
  try {
    await openSavedFile(path);
  } catch (e) {
    toast.warning(
      `PDF saved to ${path}. It could not open automatically. Open the saved file with your PDF viewer. Details: ${errorText(e)}`,
      OPEN_WARNING_MS,
    );
  }
  return path;
}
