// The QR dialog of a record or a chain: the label, the code of the payload text, what the payload
// carries, its length, and the raw text to copy. Inside the chain bar it carries the bar's mark, so the
// recorder leaves its clicks alone. It is drawn at the end of the document, whatever opened it (a
// heading, the bar).
import { createPortal } from "react-dom";
import { Backdrop } from "../kit/dialogs";
import { QrImage } from "./QrImage";
import { decodeSharePayload, describeSharePayload } from "./sharePayload";
import "./chains.css";

export interface ShareQrDialogProps {
  payload: string;
  label?: string;
  onClose: () => void;
  /** Set when the chain bar opens it. */
  inChainBar?: boolean;
}

export function ShareQrDialog({ payload, label, onClose, inChainBar = false }: ShareQrDialogProps) {
  const decoded = decodeSharePayload(payload);
  const description = (decoded && describeSharePayload(decoded)) ?? payload;
  const copy = () => {
    try {
      void navigator.clipboard?.writeText(payload).catch(() => undefined);
    } catch {
      // A page without clipboard access copies nothing.
    }
  };
  return createPortal(
    <div data-cl-bar={inChainBar ? "" : undefined} className="cl-qr-layer">
      <Backdrop onDismiss={onClose}>
        <div className="card hv-dialog cl-qr" role="dialog" aria-modal="true" aria-label={label || "Scan to Execute"} data-testid="share-qr-dialog" data-cl-bar={inChainBar ? "" : undefined}>
          <h2 className="hv-dialog__title cl-qr__label">{label || "Scan to Execute"}</h2>
          <div className="cl-qr__frame">
            <QrImage text={payload} size={220} quiet={1} />
          </div>
          <p className="cl-qr__description" data-testid="qr-description">
            {description}
          </p>
          <p className="cl-qr__length mono">{payload.length} chars · QR payload</p>
          <div className="hv-dialog__actions">
            <button type="button" className="btn" onClick={copy}>
              Copy Raw
            </button>
            <button type="button" className="btn btn-primary" onClick={onClose} data-autofocus>
              Done
            </button>
          </div>
        </div>
      </Backdrop>
    </div>,
    document.body,
  );
}
