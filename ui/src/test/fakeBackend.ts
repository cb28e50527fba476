// A stand-in for the desktop window's back end: it receives what the page posts to the "plixa"
// message handler and answers through window.__PLIXA__, as the real window does. Commands without a
// handler are refused with the dispatcher's text.
export type Answer = unknown | Promise<unknown>;
export type CommandHandler = (args: Record<string, unknown>) => Answer;

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

export class Refusal {
  constructor(readonly message: string) {}
}

/** Makes a handler refuse with `message`. */
export const refuse = (message: string): CommandHandler => () => new Refusal(message);

export interface FakeBackend {
  calls: Call[];
  /** Answers `cmd` with a handler's result, or with a fixed value. */
  on(cmd: string, handler: CommandHandler): FakeBackend;
  on(cmd: string, value: unknown): FakeBackend;
  /** The commands called so far, by name. */
  names(): string[];
  emit(name: string, payload: unknown): void;
  uninstall(): void;
}

export function installFakeBackend(): FakeBackend {
  const handlers = new Map<string, CommandHandler>();
  const calls: Call[] = [];
  const answer = async (id: number, cmd: string, args: Record<string, unknown>) => {
    const handler = handlers.get(cmd);
    let ok = true;
    let value: unknown;
    if (!handler) {
      ok = false;
      value = `Command ${cmd} not found`;
    } else {
      try {
        value = await handler(args);
      } catch (e) {
        ok = false;
        value = e instanceof Error ? e.message : String(e);
      }
      if (value instanceof Refusal) {
        ok = false;
        value = value.message;
      }
    }
    // The real back end answers with JSON text evaluated in the page.
    window.__PLIXA__!.resolve(id, ok, value === undefined ? null : JSON.parse(JSON.stringify(value)));
  };
  window.webkit = {
    messageHandlers: {
      plixa: {
        postMessage(message: string) {
          const { id, cmd, args } = JSON.parse(message) as { id: number; cmd: string; args: Record<string, unknown> };
          calls.push({ cmd, args });
          void Promise.resolve().then(() => answer(id, cmd, args));
        },
      },
    },
  };
  const fake: FakeBackend = {
    calls,
    on(cmd: string, handler: unknown) {
      handlers.set(cmd, typeof handler === "function" ? (handler as CommandHandler) : () => handler);
      return fake;
    },
    names: () => calls.map((c) => c.cmd),
    emit: (name, payload) => window.__PLIXA__!.emit(name, payload),
    uninstall: () => {
      delete window.webkit;
    },
  };
  return fake;
}

/** A promise with its resolver, for answers the test releases itself. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
