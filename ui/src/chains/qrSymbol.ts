// QR codes of the share payloads and the pairing text: byte mode, error correction level M, drawn as one
// SVG path of the dark modules inside a quiet zone.
import { create } from "qrcode";

/** The most bytes one level-M code holds in byte mode (version 40). */
export const QR_MAX_BYTES = 2331;

export interface QrSymbol {
  /** Modules per side, quiet zone included. */
  size: number;
  /** The SVG path of the dark modules, one unit per module. */
  path: string;
}

export function utf8Length(text: string): number {
  return new TextEncoder().encode(text).length;
}

/** The symbol of a text with `quiet` light modules around it; throws when the text does not fit. */
export function qrSymbol(text: string, quiet: number): QrSymbol {
  const bytes = utf8Length(text);
  if (bytes > QR_MAX_BYTES) throw new Error(`${bytes} bytes is more than one QR code holds (${QR_MAX_BYTES.toLocaleString("en-US")})`);
  const { modules } = create([{ data: text, mode: "byte" }], { errorCorrectionLevel: "M" });
  let path = "";
  for (let row = 0; row < modules.size; row++)
    for (let col = 0; col < modules.size; col++) if (modules.get(row, col)) path += `M${col + quiet} ${row + quiet}h1v1h-1z`;
  return { size: modules.size + 2 * quiet, path };
}
