// The settings view's message lines: "main" under the heading (company results), "data" above the import and
// export cards, and "sample" inside the Sample Data card, under its buttons. A card reports with
// `const report = useSettingsMessage("main"); report("Settings saved.")`. A text beginning with
// "Error" (or, on the data line, "Import error" or "Export error") shows in red, any other in green; a line
// stays empty until a card reports.
import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

export type MessageLine = "main" | "data" | "sample";

interface Lines {
  texts: Record<MessageLine, string>;
  report(line: MessageLine, text: string): void;
}

const SettingsMessages = createContext<Lines | null>(null);

export function SettingsMessageProvider({ children }: { children: ReactNode }) {
  const [texts, setTexts] = useState<Record<MessageLine, string>>({ main: "", data: "", sample: "" });
  const value = useMemo<Lines>(() => ({ texts, report: (line, text) => setTexts((t) => ({ ...t, [line]: text })) }), [texts]);
  return <SettingsMessages.Provider value={value}>{children}</SettingsMessages.Provider>;
}

/** The operation that sets a message line; outside the settings view it does nothing. */
export function useSettingsMessage(line: MessageLine): (text: string) => void {
  const lines = useContext(SettingsMessages);
  return (text: string) => lines?.report(line, text);
}

export function SettingsMessageLine({ line }: { line: MessageLine }) {
  const text = useContext(SettingsMessages)?.texts[line] ?? "";
  if (!text) return null;
  const error = /^(Error|Import error|Export error)/.test(text);
  return (
    <div
      className={error ? "hv-settings__message hv-settings__message--error" : "hv-settings__message hv-settings__message--ok"}
      data-testid={`settings-message-${line}`}
      role={error ? "alert" : "status"}
    >
      {text}
    </div>
  );
}
