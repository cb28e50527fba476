// Mutations that move money or stock carry a request key, so that the back end runs them once however
// often the same call is sent. The key of a call is kept in local storage from before its first attempt
// until it succeeds: an identical call after a failure, a reload or a crash re-sends the same key.
import { type Args, type CommandName, invokeByName } from "./bridge";
import type { ArgsParam, ResultOf } from "./commands";
import { newUuidV4 } from "./uuid";

export const PENDING_KEY_PREFIX = "quorvalinde.pending.";

/** The storage key of one call: the command name and its arguments, as JSON text. */
export function pendingKeyOf(command: string, args: Args): string {
  return PENDING_KEY_PREFIX + JSON.stringify([command, args]);
}

function storedKey(storageKey: string): string | null {
  try {
    const key = localStorage.getItem(storageKey);
    // A blank key would be refused by the back end on every retry; start afresh instead.
    return key && key.trim() !== "" ? key : null;
  } catch {
    return null;
  }
}

/** Calls a command once per request key, with the arguments and answer its entry in the command map names. */
export function invokeWithRequestKey<K extends CommandName>(command: K, ...[args]: ArgsParam<K>): Promise<ResultOf<K>> {
  return invokeByNameWithRequestKey<ResultOf<K>>(command, (args ?? {}) as Args);
}

/** The same for a command whose name and arguments are known only at run time (a correction's action). */
export async function invokeByNameWithRequestKey<T = unknown>(command: CommandName, args: Args = {}): Promise<T> {
  const storageKey = pendingKeyOf(command, args);
  const requestKey = storedKey(storageKey) ?? newUuidV4();
  try {
    localStorage.setItem(storageKey, requestKey);
  } catch {
    // Storage refused: this attempt still carries its key; only a later retry cannot reuse it.
  }
  const result = await invokeByName<T>(command, { ...args, requestKey });
  try {
    localStorage.removeItem(storageKey);
  } catch {
    // nothing to do
  }
  return result;
}
