// The frame of the chain bar's dialogs: drawn at the end of the document, marked as the bar's.
import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import { Backdrop } from "../../../kit/dialogs";

export function BarDialog({ onDismiss, children }: { onDismiss: () => void; children: ReactNode }) {
  return createPortal(
    <div data-cl-bar="" className="cl-qr-layer">
      <Backdrop onDismiss={onDismiss}>{children}</Backdrop>
    </div>,
    document.body,
  );
}
