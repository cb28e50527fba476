// The program's version as the desktop shell reports it, asked once by each user of this hook.
import { useEffect, useState } from "react";
import { invoke, versionWithoutAsking } from "../lib/bridge";

/** The version text once answered; null until then or when it cannot be had. A page that knows it without
 *  asking (the served page) has it in its first frame. */
export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(versionWithoutAsking);
  useEffect(() => {
    if (versionWithoutAsking() !== null) return;
    let live = true;
    invoke("plugin:app|version")
      .then((v) => {
        if (live && typeof v === "string") setVersion(v);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return version;
}
