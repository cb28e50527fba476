// Every command the back end registers, with its arguments and its result, by area (ui/src/<domain>/commands.ts).
// `invoke` takes only these names (and the shell's own operations) and types its arguments and its answer from
// here, so a store that names a command the back end does not have, or reads a field its answer lacks, fails
// the type check. A back-end test reads the area files and refuses any name its command table does not
// register: add a name to its area's file when its handler lands.
import type { Command, NoArgs } from "./commands/command";
import type { AccessCommands } from "../access/commands";
import type { BoardCommands } from "../board/commands";
import type { ChainCommands } from "../chains/commands";
import type { CorrectionsCommands } from "../corrections/commands";
import type { ExchangeCommands } from "../exchange/commands";
import type { InventoryCommands } from "../inventory/commands";
import type { LedgerCommands } from "../ledger/commands";
import type { MasterDataCommands } from "../master_data/commands";
import type { PayablesCommands } from "../payables/commands";
import type { ProductionCommands } from "../production/commands";
import type { PurchasingCommands } from "../purchasing/commands";
import type { ReceivablesCommands } from "../receivables/commands";
import type { SalesCommands } from "../sales/commands";
import type { SystemCommands } from "../system/commands";

export type { Command, NoArgs } from "./commands/command";

/** What an update check found: the newer version, its date and release notes, and the running version. */
export interface UpdateInfo {
  version: string;
  date?: string | null;
  body?: string | null;
  currentVersion: string;
}

/** Every registered command. An area naming a command another area names is a type error. */
export interface Commands
  extends AccessCommands,
    BoardCommands,
    ChainCommands,
    CorrectionsCommands,
    ExchangeCommands,
    InventoryCommands,
    LedgerCommands,
    MasterDataCommands,
    PayablesCommands,
    ProductionCommands,
    PurchasingCommands,
    ReceivablesCommands,
    SalesCommands,
    SystemCommands {}

export type CommandName = keyof Commands;

/** The shell's built-in operations ("plugin:<service>|<operation>"), answered by the window or the browser. */
export interface ShellOperations {
  "plugin:app|version": Command<NoArgs, string>;
  "plugin:process|exit": Command<{ code?: number }, null>;
  "plugin:process|restart": Command<NoArgs, null>;
  "plugin:shell|open": Command<{ path: string }, null>;
  /** The update on offer, or null; `timeout` in milliseconds bounds the whole check. */
  "plugin:updater|check": Command<{ timeout?: number }, UpdateInfo | null>;
  /** Progress arrives as events of the channel named here. */
  "plugin:updater|download_and_install": Command<{ channel?: string }, null>;
}

export type ShellOperation = keyof ShellOperations;

/** Everything `invoke` can call. */
export type Invocable = Commands & ShellOperations;
export type ArgsOf<K extends keyof Invocable> = Invocable[K]["args"];
export type ResultOf<K extends keyof Invocable> = Invocable[K]["result"];
/** The arguments a call of `K` is given: optional when the command takes none that it needs. */
export type ArgsParam<K extends keyof Invocable> = {} extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>];
