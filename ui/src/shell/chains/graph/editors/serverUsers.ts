// Who a notification or an approval can go to. Alone on this machine that is the user at it ("Self");
// as a seat of a shared server, the users that server lists at "/api/users", asked for with the seat's
// token as a bearer credential.
import { useEffect, useState } from "react";
import { errorText } from "../../../../lib/bridge";
import { useConnectionStore } from "../../../../stores/connectionStore";
import { SELF_CHOICE, type Choice } from "./options";

export interface PeopleChoices {
  choices: Choice[];
  /** Why the server's users could not be listed. */
  error: string | null;
}

function readUsers(body: unknown): Choice[] {
  const list = Array.isArray(body) ? body : Array.isArray((body as { users?: unknown } | null)?.users) ? (body as { users: unknown[] }).users : null;
  if (!list) throw new Error("The server's user list could not be read");
  const out: Choice[] = [];
  for (const entry of list) {
    const u = (entry ?? {}) as Record<string, unknown>;
    const name = typeof u.username === "string" ? u.username : "";
    if (name === "") continue;
    const role = typeof u.role === "string" && u.role !== "" ? ` (${u.role})` : "";
    out.push({ value: name, label: `${name}${role}` });
  }
  return out;
}

export async function fetchServerUsers(serverUrl: string, token: string | null): Promise<Choice[]> {
  const headers: Record<string, string> = { Accept: "application/json" };
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(`${serverUrl.replace(/\/+$/, "")}/api/users`, { headers });
  if (!response.ok) throw new Error(`The server refused the user list (HTTP ${response.status})`);
  return readUsers(await response.json());
}

/** "Self (Solo)" alone, or the shared server's users in multi-user mode. */
export function usePeopleChoices(): PeopleChoices {
  const mode = useConnectionStore((s) => s.mode);
  const serverUrl = useConnectionStore((s) => s.serverUrl);
  const token = useConnectionStore((s) => s.token);
  const [users, setUsers] = useState<Choice[]>([]);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (mode !== "multi") return;
    let live = true;
    setError(null);
    fetchServerUsers(serverUrl, token).then(
      (list) => live && setUsers(list),
      (e) => {
        if (!live) return;
        setUsers([]);
        setError(errorText(e));
      },
    );
    return () => {
      live = false;
    };
  }, [mode, serverUrl, token]);
  return mode === "multi" ? { choices: users, error } : { choices: [SELF_CHOICE], error: null };
}
