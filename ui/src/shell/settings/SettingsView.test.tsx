import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useErpStore } from "../../stores/erpStore";
import { loadBindings, useHotkeyStore } from "../../stores/hotkeyStore";
import { installFakeBackend, type FakeBackend } from "../../test/fakeBackend";
import { Root } from "../Root";
import { DEFAULT_NAV_ORDER } from "../../lib/views";
import { SettingsView } from "./SettingsView";
import { SettingsMessageLine, SettingsMessageProvider, useSettingsMessage } from "../../kit/settingsMessage";

// Rendering can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend().on("plugin:app|version", "1.0.1");
  useErpStore.setState({ currentView: "settings", selectedEntityId: null, navOrder: [...DEFAULT_NAV_ORDER] });
  useHotkeyStore.setState({ bindings: loadBindings() });
});
afterEach(() => backend.uninstall());

const binding = (action: string) => screen.getByTestId(`hotkey-${action}`);
const press = (key: string) => fireEvent.keyDown(document.activeElement ?? document.body, { key });

describe("the Keyboard Shortcuts card in the shell", () => {
  it("takes the next key press for the armed row before the shell's keys see it", async () => {
    render(<Root />);
    await act(async () => undefined);
    expect(["command_palette", "new_record", "open_help"].map((a) => binding(a).textContent)).toEqual(["g", "n", "f1"]);

    fireEvent.click(binding("command_palette"));
    expect(binding("command_palette").textContent).toBe("press a key…");
    fireEvent.click(binding("new_record"));
    expect(binding("command_palette").textContent).toBe("g");
    expect(binding("new_record").textContent).toBe("press a key…");
    press("F2");
    expect(useErpStore.getState().currentView).toBe("settings");
    expect(binding("new_record").textContent).toBe("f2");
    expect(JSON.parse(localStorage.getItem("quorvalinde-hotkeys")!)).toEqual({ command_palette: "g", new_record: "f2", open_help: "f1" });

    fireEvent.click(binding("command_palette"));
    press("Escape");
    expect(binding("command_palette").textContent).toBe("g");

    // A key another action uses, and a modifier alone, are refused with the reason; the old key stays.
    for (const [key, reason] of [
      ["F1", 'F1 is already the key of "Open Help".'],
      ["Control", "Control alone cannot be a shortcut: press a letter or a function key."],
    ]) {
      fireEvent.click(binding("command_palette"));
      press(key);
      expect(screen.getByTestId("hotkey-refusal").textContent).toBe(reason);
      expect(binding("command_palette").textContent).toBe("g");
    }
    expect(JSON.parse(localStorage.getItem("quorvalinde-hotkeys")!).command_palette).toBe("g");

    // Disarmed again: the shell's own keys work, and F1 opens help.
    press("F1");
    expect(useErpStore.getState().currentView).toBe("help");
  });

  it("resets to the defaults and removes the stored key", async () => {
    useHotkeyStore.getState().setBinding("open_help", "f2");
    render(<SettingsView />);
    await act(async () => undefined);
    fireEvent.click(screen.getByRole("button", { name: "Reset to defaults" }));
    expect(binding("open_help").textContent).toBe("f1");
    expect(localStorage.getItem("quorvalinde-hotkeys")).toBeNull();
  });
});

describe("the settings frame", () => {
  function Reporter({ line, text }: { line: "main" | "data"; text: string }) {
    const report = useSettingsMessage(line);
    return <button onClick={() => report(text)}>report</button>;
  }

  it("draws the registered cards in order, with the message line empty until a card reports", async () => {
    backend.on("get_data_dir", "/d").on("list_auto_backups", []).on("list_webhooks", []).on("list_webhook_events", []).on("list_chain_schedules", []);
    render(<SettingsView />);
    await act(async () => undefined);
    expect([...document.querySelectorAll(".hv-settings__title")].map((t) => t.textContent)).toEqual([
      "Company Information",
      "Preferences",
      "Keyboard Shortcuts",
      "View Profiles",
      "Tax Rates",
      "Product Classes",
      "Clear business data",
      "Smart Backups",
      "Database Backup",
      "Import Data",
      "Export Data",
      "Connect Mobile Device",
      "Webhooks & API Hooks",
      "Scheduled chains",
      "Sample Data",
    ]);
    expect(screen.queryByTestId("settings-message-main")).toBeNull();
  });

  it.each([
    ["Error: Company name is required", "--error"],
    ["Settings saved.", "--ok"],
  ])("shows %j as %s", (text, modifier) => {
    render(
      <SettingsMessageProvider>
        <SettingsMessageLine line="main" />
        <Reporter line="main" text={text} />
      </SettingsMessageProvider>,
    );
    fireEvent.click(screen.getByText("report"));
    expect(screen.getByTestId("settings-message-main").textContent).toBe(text);
    expect(screen.getByTestId("settings-message-main").className).toContain(modifier);
  });
});
