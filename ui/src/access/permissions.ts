// Whether the page may change records, and whether it may administer. Both follow the connection: in the
// single-user ("solo") mode, where the page starts and no screen moves it, everything is allowed; in the
// multi-user mode editing needs the role "user" or "admin", administering the role "admin".
import { useConnectionStore, type ConnectionMode } from "../stores/connectionStore";

export type { ConnectionMode };

export function canEdit(mode: ConnectionMode, role: string | null): boolean {
  return mode === "solo" || role === "user" || role === "admin";
}

/** What editing screens ask before showing their create, edit and delete controls. */
export function useCanEdit(): boolean {
  return useConnectionStore((s) => canEdit(s.mode, s.role));
}

export function canAdminister(mode: ConnectionMode, role: string | null): boolean {
  return mode === "solo" || role === "admin";
}

/** What administering controls (ledger and settings) ask before they are shown. */
export function useCanAdminister(): boolean {
  return useConnectionStore((s) => canAdminister(s.mode, s.role));
}
