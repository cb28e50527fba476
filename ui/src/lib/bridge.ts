// The page's one way to reach the back end. `invoke` calls a command by name with one JSON object of
// arguments and resolves to its JSON result or rejects with the error text; `listen` subscribes to the
// events the back end pushes. Nothing else in the page knows which transport carries them:
//   - in the desktop window, a WebKit script-message handler named "plixa": the page posts
//     {id, cmd, args} and the back end answers with window.__PLIXA__.resolve(id, ok, value) and pushes
//     events with window.__PLIXA__.emit(name, payload);
//   - in a browser (`plixa-erp serve`), POST /ipc/<command> and server-sent events from /events; the
//     launch credential is a cookie the browser keeps from the printed address and script never sees.

import type { ArgsParam, CommandName, Invocable, ResultOf, ShellOperation } from "./commands";

export type { CommandName, ShellOperation } from "./commands";
export type Args = Record<string, unknown>;

/** An event as handlers receive it: the event's name, the subscription's id and the back end's payload. */
export interface PlixaEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}
export type EventHandler<T = unknown> = (event: PlixaEvent<T>) => void;
export type UnlistenFn = () => void;

interface WebkitHandler {
  postMessage(message: string): void;
}

interface PlixaHost {
  resolve(id: number, ok: boolean, value: unknown): void;
  emit(name: string, payload: unknown): void;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { plixa?: WebkitHandler } };
    __PLIXA__?: PlixaHost;
  }
}

/** The program's version, answered by the shell's version query. */
export const APP_VERSION = __APP_VERSION__;

/** Addresses the shell's open operation accepts (links to the system browser, mail or phone). */
export const OPEN_ADDRESS = /^((mailto:\w+)|(tel:\w+)|(https?:\/\/\w+)).+/;

/** The plain text of a rejection: the message itself. */
export function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

// ---- desktop window -------------------------------------------------------------------------------

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: string) => void;
}
const pending = new Map<number, Pending>();
let nextCallId = 1;

function desktopHandler(): WebkitHandler | undefined {
  return window.webkit?.messageHandlers?.plixa;
}

function invokeDesktop(handler: WebkitHandler, cmd: string, args: Args): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const id = nextCallId++;
    pending.set(id, { resolve, reject });
    try {
      handler.postMessage(JSON.stringify({ id, cmd, args }));
    } catch (e) {
      pending.delete(id);
      reject(errorText(e));
    }
  });
}

// ---- browser (serve face) -------------------------------------------------------------------------

async function invokeServe(cmd: string, args: Args): Promise<unknown> {
  if (cmd.startsWith("plugin:")) return browserBuiltin(cmd, args);
  let response: Response;
  try {
    response = await fetch(`/ipc/${encodeURIComponent(cmd)}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
  } catch (e) {
    throw errorText(e);
  }
  let reply: unknown;
  try {
    reply = await response.json();
  } catch {
    // The serve face routes only plain command names; anything else gets no JSON reply.
    throw response.status === 404 ? `Command ${cmd} not found` : `Request failed with status ${response.status}`;
  }
  if (reply && typeof reply === "object") {
    if ("ok" in reply) return (reply as { ok: unknown }).ok;
    if ("error" in reply) throw errorText((reply as { error: unknown }).error);
  }
  throw `Request failed with status ${response.status}`;
}

// The shell's built-in operations that a browser can stand in for; the others do not exist there.
function browserBuiltin(cmd: string, args: Args): unknown {
  switch (cmd) {
    case "plugin:app|version":
      return versionWithoutAsking();
    case "plugin:shell|open": {
      const path = typeof args.path === "string" ? args.path : "";
      if (!OPEN_ADDRESS.test(path)) throw `Not allowed to open path ${path}`;
      window.open(path, "_blank", "noopener,noreferrer");
      return null;
    }
    case "plugin:process|restart":
      window.location.reload();
      return null;
    default:
      throw `${cmd} not allowed`;
  }
}

// ---- events ---------------------------------------------------------------------------------------

const listeners = new Map<string, Map<number, EventHandler>>();
let nextListenerId = 1;
let eventSource: EventSource | null = null;

function deliver(name: string, payload: unknown): void {
  const handlers = listeners.get(name);
  if (!handlers) return;
  for (const [id, handler] of [...handlers]) {
    try {
      handler({ event: name, id, payload });
    } catch (e) {
      console.error(`[events] handler of ${name} failed:`, e);
    }
  }
}

function openEventStream(): void {
  if (eventSource || desktopHandler() || typeof EventSource === "undefined") return;
  eventSource = new EventSource("/events");
  eventSource.onmessage = (message: MessageEvent<string>) => {
    try {
      const data = JSON.parse(message.data) as { event?: unknown; payload?: unknown };
      if (typeof data.event === "string") deliver(data.event, data.payload);
    } catch {
      // Not one of ours; ignore it.
    }
  };
}

function closeEventStreamWhenIdle(): void {
  if (eventSource && listeners.size === 0) {
    eventSource.close();
    eventSource = null;
  }
}

// The back end reaches the page through this object in the desktop window.
window.__PLIXA__ = {
  resolve(id, ok, value) {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value);
    else call.reject(errorText(value));
  },
  emit(name, payload) {
    deliver(name, payload);
  },
};

// ---- the interface --------------------------------------------------------------------------------

/**
 * Calls a command (or a built-in operation of the shell, "plugin:<service>|<operation>") with the arguments
 * its entry in the command map names, and resolves to the answer that entry names.
 */
export function invoke<K extends keyof Invocable>(command: K, ...[args]: ArgsParam<K>): Promise<ResultOf<K>> {
  return invokeByName(command, (args ?? {}) as Args) as Promise<ResultOf<K>>;
}

/**
 * Calls a command whose name is known only at run time (a chain's step, a recorded action) with arguments
 * built at run time; the answer is the back end's JSON, read as the caller says.
 */
export function invokeByName<T = unknown>(command: CommandName | ShellOperation, args: Args = {}): Promise<T> {
  const handler = desktopHandler();
  const call = handler ? invokeDesktop(handler, command, args) : invokeServe(command, args);
  return call as Promise<T>;
}

/** Whether the page runs in the desktop window (which has native dialogs), not in a browser. */
export function inDesktopWindow(): boolean {
  return desktopHandler() !== undefined;
}

/** The program's version where the page knows it without asking: in a browser, whose stand-in for the
 *  shell's version query answers the page's own build (the serve face embeds that build). The desktop
 *  window's back end is asked. */
export function versionWithoutAsking(): string | null {
  return inDesktopWindow() ? null : APP_VERSION;
}

/** Subscribes to the back end's events of one name; resolves to the operation that ends it. */
export function listen<T = unknown>(eventName: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const id = nextListenerId++;
  let handlers = listeners.get(eventName);
  if (!handlers) listeners.set(eventName, (handlers = new Map()));
  handlers.set(id, handler as EventHandler);
  openEventStream();
  const unlisten: UnlistenFn = () => {
    const current = listeners.get(eventName);
    if (!current) return;
    current.delete(id);
    if (current.size === 0) listeners.delete(eventName);
    closeEventStreamWhenIdle();
  };
  return Promise.resolve(unlisten);
}
