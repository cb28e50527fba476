// "Connect Mobile Device": a pairing QR code for the companion app. Each code lives five minutes; while
// the card is open the countdown runs and a new code is fetched when it runs out. A failed call is only
// logged: the card stays as it was.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, invoke } from "../../../lib/bridge";
import type { PairingCode } from "../../../chains/commands";
import { QrImage } from "../../../chains/QrImage";
import "./chainSettings.css";

/** Seconds a code is shown before the card asks for the next one. */
export const PAIRING_SECONDS = 300;

/** The text the companion app reads from the code. */
export const pairingText = (p: PairingCode) => JSON.stringify({ quorvalinde: true, url: p.url, token: p.token, expires_at: p.expires_at });

export const countdownText = (seconds: number) => `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;

export function MobileDeviceCard() {
  const [open, setOpen] = useState(false);
  const [pairing, setPairing] = useState<PairingCode | null>(null);
  const [fetching, setFetching] = useState(false);
  const [countdown, setCountdown] = useState(PAIRING_SECONDS);
  const left = useRef(PAIRING_SECONDS);
  const live = useRef(true);

  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );

  const restart = (seconds: number) => {
    left.current = seconds;
    setCountdown(seconds);
  };

  const fetchCode = useCallback(async () => {
    setFetching(true);
    try {
      const reply = await invoke("generate_pairing_qr");
      if (!live.current) return;
      setPairing(reply);
      restart(PAIRING_SECONDS);
    } catch (e) {
      console.error("Pairing code failed:", errorText(e));
    } finally {
      if (live.current) setFetching(false);
    }
  }, []);

  const hasCode = pairing !== null;
  useEffect(() => {
    if (!open || !hasCode) return;
    const timer = setInterval(() => {
      if (left.current - 1 < 1) {
        restart(PAIRING_SECONDS);
        void fetchCode();
      } else restart(left.current - 1);
    }, 1000);
    return () => clearInterval(timer);
  }, [open, hasCode, fetchCode]);

  const toggle = () => {
    if (open) {
      setOpen(false);
      setPairing(null);
      return;
    }
    setOpen(true);
    restart(PAIRING_SECONDS);
    void fetchCode();
  };

  return (
    <section className="card hv-settings__card" data-testid="settings-card-mobile-device">
      <div className="hv-settings__card-head">
        <h3 className="hv-settings__title">Connect Mobile Device</h3>
        <button type="button" className="btn" onClick={toggle}>
          {open ? "Hide" : "Show QR Code"}
        </button>
      </div>
      {!open && <p className="hv-settings__hint">Scan from iPad or iPhone to connect instantly</p>}
      {open && (
        <div className="cl-pairing" data-testid="pairing">
          <div className="cl-pairing__code">
            {pairing ? (
              <div className="cl-pairing__frame">
                <QrImage text={pairingText(pairing)} size={180} quiet={2} label="Pairing QR code" />
              </div>
            ) : (
              <div className="cl-pairing__placeholder">{fetching ? "Generating..." : "—"}</div>
            )}
            {pairing && (
              <p className="cl-pairing__expires mono" data-testid="pairing-expires">
                Expires in {countdownText(countdown)}
              </p>
            )}
            <button type="button" className="btn" disabled={fetching} onClick={() => void fetchCode()}>
              {fetching ? "Regenerating..." : "Regenerate Code"}
            </button>
          </div>
          <div className="cl-pairing__help">
            <h4 className="hv-settings__subtitle">How to connect</h4>
            <ol className="cl-pairing__steps">
              <li>Open Quorvalinde Lite on your iPad or iPhone</li>
              <li>Tap &quot;Connect to Desktop&quot; on the home screen</li>
              <li>Point your camera at this QR code</li>
              <li>You&apos;re live — same data, every device</li>
            </ol>
            <h4 className="hv-settings__subtitle">Server URL</h4>
            <p className="mono cl-pairing__url" data-testid="pairing-url">
              {pairing?.url ?? "—"}
            </p>
          </div>
        </div>
      )}
    </section>
  );
}
