// The settings view: one centred column of cards in the fixed order of settingsCards.tsx, with the
// two shared message lines. There is no navigation inside it; the user scrolls.
import { SETTINGS_CARDS, SETTINGS_LAYOUT } from "./settingsCards";
import { SettingsMessageLine, SettingsMessageProvider } from "../../kit/settingsMessage";
import "./settings.css";

export function SettingsView() {
  return (
    <SettingsMessageProvider>
      <div className="hv-settings" data-testid="settings-view">
        <h2 className="hv-settings__heading">Settings</h2>
        {SETTINGS_LAYOUT.map((entry) => {
          if (typeof entry !== "string") return <SettingsMessageLine key={`message-${entry.message}`} line={entry.message} />;
          const Card = SETTINGS_CARDS[entry];
          return Card ? <Card key={entry} /> : null;
        })}
      </div>
    </SettingsMessageProvider>
  );
}
