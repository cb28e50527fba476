// The button that puts the starred view profile back (the dashboard's "↺ Reset" and the profiles card's
// "↺ Reset to Default"). The layout in use is replaced without a way back, so it asks first and names the
// profile it will apply.
import { useConfirmFirst } from "../../kit/dialogs";
import { BUILTIN_PROFILE, findProfile, useProfileStore } from "./profiles";

export interface ResetToDefaultButtonProps {
  label: string;
  className?: string;
  title?: string;
}

export function ResetToDefaultButton({ label, className = "btn", title }: ResetToDefaultButtonProps) {
  const profileName = useProfileStore((s) => (findProfile(s.profiles, s.defaultProfileId) ?? BUILTIN_PROFILE).name);
  const reset = useConfirmFirst(() => ({
    title: "Reset to default profile",
    subject: profileName,
    message:
      "The dashboard modules and their settings, the sidebar order and the keyboard shortcuts are replaced by this profile's. Save the current layout as a profile first to keep it.",
    confirmLabel: "Reset",
    run: () => useProfileStore.getState().resetToDefault(),
  }));

  return (
    <>
      <button type="button" className={className} title={title} onClick={() => reset.ask(null)}>
        {label}
      </button>
      {reset.dialog}
    </>
  );
}
