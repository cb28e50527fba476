// The dimmed full-window layer under a dialog; a click on it (not on the dialog) calls onDismiss.
import type { ReactNode } from "react";

export function Backdrop({ onDismiss, children }: { onDismiss: () => void; children: ReactNode }) {
  return (
    <div className="hv-backdrop" data-testid="dialog-backdrop" onClick={(e) => e.target === e.currentTarget && onDismiss()}>
      {children}
    </div>
  );
}
