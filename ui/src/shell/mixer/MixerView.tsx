// Two to four views side by side in equal panels, each drawing the same screen as the main area.
import { useState } from "react";
import { ViewScreen } from "../screens";
import { MIXER_VIEWS } from "../../lib/views";
import { loadMixerSetting, saveMixerSetting, type MixerSetting, type PanelCount } from "./mixerSetting";

const COUNTS: readonly { count: PanelCount; label: string }[] = [
  { count: 2, label: "⊟ 2" },
  { count: 3, label: "⊞ 3" },
  { count: 4, label: "⊞ 4" },
];

const inList = (view: string) => MIXER_VIEWS.some((v) => v.id === view);

function Panel({ position, view, onChoose }: { position: number; view: string; onChoose: (view: string) => void }) {
  return (
    <section className="hv-mixer__panel" data-testid={`mixer-panel-${position}`} data-view={view}>
      <div className="hv-mixer__bar">
        <select aria-label={`Panel ${position} view`} value={inList(view) ? view : ""} onChange={(e) => onChoose(e.target.value)}>
          {!inList(view) && (
            <option value="" disabled>
              Choose a view
            </option>
          )}
          {MIXER_VIEWS.map((v) => (
            <option key={v.id} value={v.id}>
              {v.label}
            </option>
          ))}
        </select>
        <span className="hv-mixer__position">Panel {position}</span>
      </div>
      <div className="hv-mixer__body">{inList(view) && <ViewScreen view={view} />}</div>
    </section>
  );
}

export function MixerView() {
  const [setting, setSetting] = useState<MixerSetting>(loadMixerSetting);
  const change = (next: MixerSetting) => {
    setSetting(next);
    saveMixerSetting(next);
  };
  const choose = (position: number, view: string) => {
    const panels = [...setting.panels];
    while (panels.length <= position) panels.push("");
    panels[position] = view;
    change({ ...setting, panels });
  };
  const shown = Array.from({ length: setting.count }, (_, i) => setting.panels[i] ?? "");

  return (
    <div className="hv-mixer">
      <div className="hv-mixer__header">
        <h2 className="hv-mixer__title">Mixer</h2>
        <div className="hv-mixer__counts" role="group" aria-label="Panels">
          {COUNTS.map((c) => (
            <button
              key={c.count}
              type="button"
              className="hv-mixer__count"
              aria-pressed={setting.count === c.count}
              onClick={() => change({ ...setting, count: c.count })}
            >
              {c.label}
            </button>
          ))}
        </div>
        <span className="hv-mixer__hint">Up to {setting.count} modules — pick any combination</span>
      </div>
      <div className={`hv-mixer__grid hv-mixer__grid--${setting.count}`}>
        {shown.map((view, i) => (
          <Panel key={`${i}-${view}`} position={i + 1} view={view} onChoose={(v) => choose(i, v)} />
        ))}
      </div>
    </div>
  );
}
