// The updates card's messages for a failed check, download, installation or restart.
import { errorText } from "../../lib/bridge";

const RULES: ReadonlyArray<[RegExp, string]> = [
  // The browser face is not granted the updater: the desktop program updates itself.
  [/^plugin:updater\|\w+ not allowed$/, "Updates are checked and installed by the desktop program; this browser page cannot update it."],
  [
    /decod|json|403|404/i,
    "The update service returned an invalid or unavailable update listing. Please try again later. Your installed version has not changed.",
  ],
  [/signature|verification|pubkey/i, "The update could not be verified and was not installed. Please contact support."],
  [/network|connect|dns|timed? ?out/i, "Could not reach the update service. Check your connection and try again."],
];

/** The text the card shows for a failure: the first rule whose words the failure's text holds. */
export function updateErrorMessage(failure: unknown): string {
  const text = errorText(failure);
  for (const [pattern, message] of RULES) if (pattern.test(text)) return message;
  return `The update could not be completed. ${text}`;
}
