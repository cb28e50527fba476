// The signed-in user of the page. Only the session id is kept in browser storage, as plain text under
// "quorvalinde-auth-session"; the user record lives in memory. No screen signs in today, so the page
// starts and stays with no user and every command runs as the anonymous local user.
import { create } from "zustand";
import { invoke } from "../lib/bridge";
import type { AuthUser, SessionUser } from "../system/commands";

export const AUTH_SESSION_KEY = "quorvalinde-auth-session";

export interface AuthSessionState {
  user: AuthUser | null;
  loading: boolean;
  error: string | null;
  /** Signs in; a refusal is kept in `error` and passed on to the caller. */
  login(username: string, password: string): Promise<void>;
  /** Forgets the session here and asks the back end to end it. */
  logout(): void;
  /** Whether the stored session is still live; a dead one is forgotten. */
  validateSession(): Promise<boolean>;
  isAuthenticated(): boolean;
}

function storedSessionId(): string | null {
  try {
    return localStorage.getItem(AUTH_SESSION_KEY);
  } catch {
    return null;
  }
}

function forgetSessionId(): void {
  try {
    localStorage.removeItem(AUTH_SESSION_KEY);
  } catch {
    // storage refused: nothing was kept
  }
}

export const useAuthSessionStore = create<AuthSessionState>()((set, get) => ({
  user: null,
  loading: false,
  error: null,
  login: async (username, password) => {
    set({ loading: true, error: null });
    try {
      const user = await invoke("authenticate_user", { username, password });
      localStorage.setItem(AUTH_SESSION_KEY, user.session_id);
      set({ user, loading: false });
    } catch (e) {
      set({ loading: false, error: typeof e === "string" ? e : "Authentication failed" });
      throw e;
    }
  },
  logout: () => {
    const sessionId = storedSessionId() ?? get().user?.session_id ?? null;
    forgetSessionId();
    set({ user: null, error: null });
    // The back end revokes the session, so a copied id stops working too; the page is signed out either way.
    if (sessionId) invoke("logout", { sessionId }).catch(() => undefined);
  },
  validateSession: async () => {
    const sessionId = storedSessionId();
    if (sessionId === null) {
      set({ user: null });
      return false;
    }
    let live: SessionUser | null = null;
    try {
      live = await invoke("validate_session", { sessionId });
    } catch {
      live = null;
    }
    if (!live) {
      forgetSessionId();
      set({ user: null });
      return false;
    }
    set({ user: { user_id: live.user_id, username: live.username, role: live.role, display_name: null, session_id: sessionId } });
    return true;
  },
  isAuthenticated: () => get().user !== null,
}));
