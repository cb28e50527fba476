// The "▦" beside a record's heading: its QR code opens the record on whichever install scans it.
import { useState } from "react";
import { ShareQrDialog } from "./ShareQrDialog";
import { encodeSharePayload, entityPayload } from "./sharePayload";

export function EntityQrButton({ view, id, label }: { view: string; id: string; label?: string }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="cl-qr-button" title={`Show QR code for ${label || id}`} aria-label={`Show QR code for ${label || id}`} onClick={() => setOpen(true)}>
        ▦
      </button>
      {open && <ShareQrDialog payload={encodeSharePayload(entityPayload(view, id, label))} label={label} onClose={() => setOpen(false)} />}
    </>
  );
}
