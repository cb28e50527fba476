import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installLinkOpener } from "./links";
import { installFakeBackend, type FakeBackend } from "../test/fakeBackend";

describe("links to the outside", () => {
  let backend: FakeBackend;
  let uninstallLinks: () => void;
  beforeEach(() => {
    backend = installFakeBackend().on("plugin:shell|open", null);
    uninstallLinks = installLinkOpener();
  });
  afterEach(() => {
    uninstallLinks();
    backend.uninstall();
    document.body.innerHTML = "";
  });

  const click = (href: string, target: string) => {
    document.body.innerHTML = `<a href="${href}" target="${target}"><span>go</span></a>`;
    const event = new MouseEvent("click", { bubbles: true, cancelable: true });
    document.querySelector("span")!.dispatchEvent(event);
    return event.defaultPrevented;
  };

  it.each([
    ["https://example.com/docs", "_blank", true],
    ["mailto:sales@example.com", "_blank", true],
    ["tel:5551234", "_blank", true],
    ["https://example.com/docs", "", false],
    ["file:///etc/passwd", "_blank", false],
    ["javascript:alert(1)", "_blank", false],
  ])("%s with target %j is handed to the shell: %s", async (href, target, handed) => {
    expect(click(href, target)).toBe(handed);
    await Promise.resolve();
    expect(backend.calls).toEqual(handed ? [{ cmd: "plugin:shell|open", args: { path: href } }] : []);
  });
});
