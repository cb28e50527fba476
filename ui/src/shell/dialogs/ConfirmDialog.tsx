// A yes-or-no question before an action that cannot be undone. The caller shows and removes it.
import type { ReactNode } from "react";
import { Backdrop } from "./Backdrop";

export interface ConfirmDialogProps {
  title: ReactNode;
  message: ReactNode;
  onConfirm: () => void;
  onCancel: () => void;
  confirmLabel?: string;
  destructive?: boolean;
}

export function ConfirmDialog({ title, message, onConfirm, onCancel, confirmLabel = "Confirm", destructive = false }: ConfirmDialogProps) {
  return (
    <Backdrop onDismiss={onCancel}>
      <div className="card hv-dialog hv-dialog--confirm" role="alertdialog" aria-modal="true" aria-label={typeof title === "string" ? title : undefined}>
        <h2 className="hv-dialog__title">{title}</h2>
        <div className="hv-dialog__message">{message}</div>
        <div className="hv-dialog__actions">
          <button type="button" className="btn" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className={destructive ? "btn btn-danger" : "btn btn-primary"} onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
