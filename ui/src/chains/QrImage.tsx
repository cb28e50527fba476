// A QR code drawn dark on white at a fixed size. A text that cannot be drawn (too long for one code)
// shows why in the code's place instead of failing.
import { useMemo } from "react";
import { errorText } from "../lib/bridge";
import { qrSymbol } from "./qrSymbol";

export function QrImage({ text, size, quiet = 1, label = "QR code" }: { text: string; size: number; quiet?: number; label?: string }) {
  const drawn = useMemo(() => {
    try {
      return { symbol: qrSymbol(text, quiet) };
    } catch (e) {
      return { error: errorText(e) };
    }
  }, [text, quiet]);

  if (!drawn.symbol)
    return (
      <div className="cl-qr__unfit" role="alert" data-testid="qr-unfit" style={{ width: size, minHeight: size }}>
        <strong>No QR code: </strong>
        {drawn.error}. Copy the raw text to share it instead.
      </div>
    );
  const { size: modules, path } = drawn.symbol;
  return (
    <svg className="cl-qr__code" role="img" aria-label={label} data-testid="qr-code" width={size} height={size} viewBox={`0 0 ${modules} ${modules}`} shapeRendering="crispEdges">
      <rect width={modules} height={modules} fill="#fff" />
      <path d={path} fill="#000" />
    </svg>
  );
}
