// "View Profiles" in the settings: save the current layout under a name, star the default, apply,
// export and import profiles, and bring the starred one back.
import { useEffect, useRef, useState, type ChangeEvent } from "react";
import { BUILTIN_PROFILE, BUILTIN_PROFILE_ID, downloadText, profileFileName, useProfileStore, type Profile } from "./profiles";
import { ResetToDefaultButton } from "./ResetToDefaultButton";
import "./profiles.css";

export const PROFILE_MESSAGE_MS = 3500;

type Message = { text: string; ok: boolean };

/** "Saved " and the date as in "Jan 5, 2026", or the raw text when it is no date. */
export function savedLine(updatedAt: string): string {
  const date = new Date(updatedAt);
  const text = Number.isNaN(date.getTime())
    ? updatedAt
    : date.toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" });
  return `Saved ${text}`;
}

/** The file's text (FileReader, which every web view has). */
function readText(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result ?? ""));
    reader.onerror = () => reject(reader.error);
    reader.readAsText(file);
  });
}

export function ProfilesCard() {
  const profiles = useProfileStore((s) => s.profiles);
  const defaultId = useProfileStore((s) => s.defaultProfileId);
  const [name, setName] = useState("");
  const [message, setMessage] = useState<Message | null>(null);
  const [confirming, setConfirming] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const messageTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => () => clearTimeout(messageTimer.current), []);

  const show = (text: string, ok = true) => {
    clearTimeout(messageTimer.current);
    setMessage({ text, ok });
    messageTimer.current = setTimeout(() => setMessage(null), PROFILE_MESSAGE_MS);
  };

  const save = () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    useProfileStore.getState().saveCurrentAs(trimmed);
    setName("");
    show(`Profile "${trimmed}" saved.`);
  };

  const importFile = async (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    e.target.value = "";
    if (!file) return;
    let text: string;
    try {
      text = await readText(file);
    } catch {
      show("Invalid JSON.", false);
      return;
    }
    const error = useProfileStore.getState().importFromJson(text);
    show(error ?? "Profile imported successfully.", error === undefined);
  };

  const exportProfile = (profile: Profile) => {
    const text = useProfileStore.getState().exportJson(profile.id);
    if (text !== undefined) downloadText(profileFileName(profile.name), text);
  };

  const rows: Profile[] = [BUILTIN_PROFILE, ...profiles];
  const starredExists = rows.some((p) => p.id === defaultId);

  return (
    <section className="card hv-settings__card" data-testid="settings-card-profiles">
      <div className="hv-settings__card-head">
        <div>
          <h3 className="hv-settings__title">View Profiles</h3>
          <p className="hv-settings__hint">
            Save and restore your dashboard layout, nav order, and hotkeys. Profiles export as JSON and can be shared with others.
          </p>
        </div>
        <ResetToDefaultButton label="↺ Reset to Default" className="btn btn-primary" />
      </div>
      {message && (
        <div className={message.ok ? "hv-profiles__message hv-profiles__message--ok" : "hv-profiles__message hv-profiles__message--error"} data-testid="profiles-message">
          {message.text}
        </div>
      )}
      <div className="hv-profiles__new">
        <input
          type="text"
          value={name}
          placeholder="Profile name…"
          aria-label="Profile name"
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && save()}
        />
        <button type="button" className="btn" disabled={!name.trim()} onClick={save}>
          Save Current
        </button>
        <button type="button" className="btn" onClick={() => fileInput.current?.click()}>
          Import JSON
        </button>
        <input ref={fileInput} type="file" accept=".json" hidden data-testid="profile-import-input" onChange={(e) => void importFile(e)} />
      </div>
      <ul className="hv-profiles__list">
        {rows.map((profile) => {
          const builtin = profile.id === BUILTIN_PROFILE_ID;
          const starred = starredExists ? profile.id === defaultId : builtin;
          return (
            <li key={profile.id} className={starred ? "hv-profiles__row hv-profiles__row--default" : "hv-profiles__row"} data-testid="profile-row">
              <button
                type="button"
                className={starred ? "hv-profiles__star hv-profiles__star--on" : "hv-profiles__star"}
                title={starred ? "This is the default profile" : "Set as default"}
                onClick={() => !starred && useProfileStore.getState().setDefaultProfileId(profile.id)}
              >
                {starred ? "★" : "☆"}
              </button>
              <div className="hv-profiles__name">
                <div>
                  <span data-testid="profile-name">{profile.name}</span>
                  {builtin && <span className="badge hv-profiles__badge">built-in</span>}
                  {starred && <span className="badge hv-profiles__badge">default</span>}
                </div>
                <div className="hv-settings__hint">{builtin ? "Factory default layout" : savedLine(String(profile.updated_at))}</div>
              </div>
              <div className="hv-profiles__actions">
                {confirming === profile.id ? (
                  <>
                    <button
                      type="button"
                      className="btn btn-danger"
                      onClick={() => {
                        useProfileStore.getState().deleteProfile(profile.id);
                        setConfirming(null);
                        show(`"${profile.name}" deleted.`);
                      }}
                    >
                      Confirm
                    </button>
                    <button type="button" className="btn" onClick={() => setConfirming(null)}>
                      Cancel
                    </button>
                  </>
                ) : (
                  <>
                    <button
                      type="button"
                      className="btn"
                      onClick={() => {
                        useProfileStore.getState().applyProfile(profile.id);
                        show(`Applied "${profile.name}".`);
                      }}
                    >
                      Apply
                    </button>
                    <button type="button" className="btn" onClick={() => exportProfile(profile)}>
                      Export
                    </button>
                    {!builtin && (
                      <button type="button" className="btn" onClick={() => setConfirming(profile.id)}>
                        Delete
                      </button>
                    )}
                  </>
                )}
              </div>
            </li>
          );
        })}
      </ul>
      <p className="hv-settings__hint">
        Profiles capture: dashboard module layout &amp; chart configs, sidebar nav order, and keyboard shortcuts. The starred profile is
        the one that "↺ Reset to Default" applies.
      </p>
    </section>
  );
}
