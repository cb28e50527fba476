// The confirmation before an order is marked sent or cancelled. Cancelling asks for a backup first when
// the backup settings say so; after either change the open order is read again.
import { errorText } from "../lib/bridge";
import { ConfirmDialog } from "../kit/dialogs";
import type { useBackupPrompt } from "../system/backup/backupPrompt";
import { usePurchaseOrderStore } from "./purchaseOrderStore";

export type PendingPoChange = { kind: "send" | "cancel"; id: string };

export interface PoStatusConfirmProps {
  pending: PendingPoChange;
  /** The order's number, shown in the dialog. */
  subject: string;
  guard: ReturnType<typeof useBackupPrompt>["guard"];
  onChanged(id: string): Promise<void>;
  onError(message: string): void;
  /** Called once the dialog is done, confirmed or not. */
  onClose(): void;
}

export function PoStatusConfirm({ pending, subject, guard, onChanged, onError, onClose }: PoStatusConfirmProps) {
  const sending = pending.kind === "send";

  const confirm = async () => {
    const store = usePurchaseOrderStore.getState();
    let ran = false;
    const change = sending
      ? async () => {
          ran = true;
          await store.sendPo(pending.id);
        }
      : guard("cancel_native_po", async () => {
          ran = true;
          await store.cancelPo(pending.id);
        });
    try {
      await change();
      if (ran) await onChanged(pending.id);
    } catch (e) {
      onError(errorText(e));
    }
    onClose();
  };

  return (
    <ConfirmDialog
      title={sending ? "Mark PO Sent" : "Cancel PO"}
      subject={subject}
      message={sending ? "Mark this PO as sent to the vendor?" : "Cancel this purchase order?"}
      confirmLabel={sending ? "Mark Sent" : "Cancel PO"}
      destructive={!sending}
      onConfirm={confirm}
      onCancel={onClose}
    />
  );
}
