// Which commands a graph node may run without asking first: those the back end's command records mark as reads
// (ui/src/lib/commandModes.ts is written from them). Every other command, and a name the records do not know,
// is taken as one that creates, changes or deletes records or stock, so a chain that runs it asks first.
import { COMMAND_MODES } from "../lib/commandModes";

const MODES: Readonly<Record<string, string>> = COMMAND_MODES;

/** Whether running `command` may create, change or delete records or stock. */
export const commandWrites = (command: string) => MODES[command] !== "read";
