// Calls a command from inside the served page, the way the page itself does (with the launch cookie), so a
// test can put records in place before it looks at a screen. Answers the value; a refusal throws its message.
import { pageCommands } from "./harness.mjs";

export function callCommand(page, command, args = {}) {
  return pageCommands(page).ok(command, args);
}
