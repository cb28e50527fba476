// How the page reaches its data: alone on this machine ("solo", the start and today the only mode a screen
// leaves it in) or as one seat of a shared server ("multi"), with that server's address and the signed-in
// seat's token, user name and role. Stored under "quorvalinde-connection" as {"state": {...}, "version": 0}.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { versionZeroStorage } from "../lib/storage";

export const CONNECTION_KEY = "quorvalinde-connection";

/** The mobile server's port on this machine. */
export const DEFAULT_SERVER_URL = "http://localhost:8780";

export type ConnectionMode = "solo" | "multi";

export interface Connection {
  mode: ConnectionMode;
  serverUrl: string;
  token: string | null;
  username: string | null;
  role: string | null;
}

export const DEFAULT_CONNECTION: Readonly<Connection> = { mode: "solo", serverUrl: DEFAULT_SERVER_URL, token: null, username: null, role: null };

export interface ConnectionState extends Connection {
  setMode(mode: ConnectionMode): void;
  setServerUrl(url: string): void;
  setAuth(token: string, username: string, role: string): void;
  clearAuth(): void;
}

/** The stored members of the right type; another one keeps its default. */
function readableMembers(stored: unknown): Partial<Connection> {
  const s = (stored ?? {}) as Record<string, unknown>;
  const out: Partial<Connection> = {};
  if (s.mode === "solo" || s.mode === "multi") out.mode = s.mode;
  if (typeof s.serverUrl === "string") out.serverUrl = s.serverUrl;
  for (const key of ["token", "username", "role"] as const) if (typeof s[key] === "string" || s[key] === null) out[key] = s[key] as string | null;
  return out;
}

export const useConnectionStore = create<ConnectionState>()(
  persist(
    (set) => ({
      ...DEFAULT_CONNECTION,
      setMode: (mode) => set({ mode }),
      setServerUrl: (serverUrl) => set({ serverUrl }),
      setAuth: (token, username, role) => set({ token, username, role }),
      clearAuth: () => set({ token: null, username: null, role: null }),
    }),
    {
      name: CONNECTION_KEY,
      version: 0,
      storage: versionZeroStorage<Connection>(),
      merge: (stored, current) => ({ ...current, ...readableMembers(stored) }),
      partialize: (s): Connection => ({ mode: s.mode, serverUrl: s.serverUrl, token: s.token, username: s.username, role: s.role }),
    },
  ),
);
