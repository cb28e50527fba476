// Whether the page may change records. The page starts in the single-user ("solo") connection mode and
// no screen changes it, so editing is allowed; in the multi-user mode only the roles "user" and "admin"
// may edit.
export type ConnectionMode = "solo" | "multi";

export function canEdit(mode: ConnectionMode, role: string | null): boolean {
  return mode === "solo" || role === "user" || role === "admin";
}

/** What editing screens ask before showing their create, edit and delete controls. */
export function useCanEdit(): boolean {
  return canEdit("solo", null);
}

/** Whether the page may administer (ledger and settings controls): always in the single-user mode, and in
 *  the multi-user mode only for the role "admin". */
export function canAdminister(mode: ConnectionMode, role: string | null): boolean {
  return mode === "solo" || role === "admin";
}

/** What administering controls ask before they are shown. */
export function useCanAdminister(): boolean {
  return canAdminister("solo", null);
}
