// The toast column at the top right of the window; newer toasts below older ones.
import { useToastStore, type ToastKind } from "../stores/toastStore";
import { ActionIcon, type ActionIconName } from "../kit/icons";

export const TOAST_KINDS: Readonly<Record<ToastKind, { icon: ActionIconName; color: string; border: string }>> = {
  success: { icon: "check", color: "#22c55e", border: "rgba(34,197,94,0.35)" },
  error: { icon: "close", color: "#ef4444", border: "rgba(239,68,68,0.35)" },
  warning: { icon: "alert", color: "#eab308", border: "rgba(234,179,8,0.35)" },
  info: { icon: "info", color: "#3b82f6", border: "rgba(59,130,246,0.35)" },
};

export function ToastStack() {
  const toasts = useToastStore((s) => s.toasts);
  const remove = useToastStore((s) => s.remove);
  if (toasts.length === 0) return null;
  return (
    <div className="hv-toasts">
      {toasts.map((t) => {
        const kind = TOAST_KINDS[t.type] ?? TOAST_KINDS.info;
        return (
          <div key={t.id} className="hv-toast" role={t.type === "error" ? "alert" : "status"} data-kind={t.type} style={{ borderColor: kind.border }}>
            <span className="hv-toast__icon" style={{ color: kind.color }} aria-hidden="true" data-icon={kind.icon}>
              <ActionIcon name={kind.icon} />
            </span>
            <span className="hv-toast__message">{t.message}</span>
            <button type="button" className="hv-toast__close" aria-label="Close" onClick={() => remove(t.id)}>
              <ActionIcon name="close" size={12} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
