import { describe, expect, it } from "vitest";
import { updateErrorMessage } from "./updateErrors";

const LISTING =
  "The update service returned an invalid or unavailable update listing. Please try again later. Your installed version has not changed.";
const VERIFY = "The update could not be verified and was not installed. Please contact support.";
const REACH = "Could not reach the update service. Check your connection and try again.";

describe("updateErrorMessage", () => {
  it.each([
    ["failed to decode update manifest: expected value at line 1", LISTING],
    ["The update endpoint answered with status 404", LISTING],
    ["status 403 Forbidden", LISTING],
    ["Invalid JSON in response", LISTING],
    ["signature verification failed: the signature does not match the download", VERIFY],
    ["Invalid updater pubkey: no public key is configured in this build", VERIFY],
    ["VERIFICATION error", VERIFY],
    ["network error: Couldn't resolve host name", REACH],
    ["Connection REFUSED by peer", REACH],
    ["network error: Couldn't connect to server", REACH],
    ["DNS lookup failed", REACH],
    ["network error: Timeout was reached", REACH],
    ["operation timed out", REACH],
    ["time out while reading", REACH],
    ["request timedout", REACH],
    // First match wins: a listing that failed to decode while verifying is a listing fault.
    ["json signature field missing", LISTING],
    ["signature check timed out", VERIFY],
    ["Cannot save the update in /data/updates", "The update could not be completed. Cannot save the update in /data/updates"],
    ["timer ran outside", "The update could not be completed. timer ran outside"],
    // The browser face, where the updater is not granted.
    ["plugin:updater|check not allowed", "Updates are checked and installed by the desktop program; this browser page cannot update it."],
  ])("%s", (failure, message) => {
    expect(updateErrorMessage(failure)).toBe(message);
  });

  it("reads the text of thrown errors too", () => {
    expect(updateErrorMessage(new Error("connect failed"))).toBe(REACH);
  });
});
