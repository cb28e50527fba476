// What the dashboard modules share: their settings (defaults under what is stored), a fetch that runs when a
// module is shown and again on each "Refresh", and the controls of the settings panels.
import { useEffect } from "react";
import { moduleConfig, useDashboardLayoutStore, useDashboardRefresh } from "./dashboardLayout";

export function useModuleSettings(id: string): [Record<string, unknown>, (change: Record<string, unknown>) => void] {
  const configs = useDashboardLayoutStore((s) => s.moduleConfigs);
  const update = useDashboardLayoutStore((s) => s.updateModuleConfig);
  return [moduleConfig(configs, id), (change) => update(id, change)];
}

/** Runs `fetch` when the module is shown, whenever one of `deps` changes and on each "Refresh". */
export function useFetchWhenShown(fetch: () => unknown, deps: readonly unknown[] = []): void {
  const tick = useDashboardRefresh((s) => s.tick);
  useEffect(() => {
    void fetch();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [tick, ...deps]);
}

export function SettingChoice<T extends string | number>({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: readonly { value: T; label: string }[];
  value: unknown;
  onChange(value: T): void;
}) {
  return (
    <div className="dash-setting" role="group" aria-label={label}>
      <span className="dash-setting__label">{label}</span>
      <div className="dash-setting__choices">
        {options.map((o) => (
          <button
            key={String(o.value)}
            type="button"
            className="dash-choice"
            aria-pressed={value === o.value}
            onClick={() => onChange(o.value)}
          >
            {o.label}
          </button>
        ))}
      </div>
    </div>
  );
}

export const monthOptions = (counts: readonly number[]) => counts.map((n) => ({ value: n, label: `${n}mo` }));
export const countOptions = (counts: readonly number[]) => counts.map((n) => ({ value: n, label: String(n) }));
