// The chain bar: a strip along the bottom of every screen where chains are recorded, started, stepped
// through and stopped, with the workflow's status line, the pinned chains and the drawer of all chains
// (search, pins, QR codes, export and import). Everything it draws carries data-cl-bar, so the recorder
// leaves its clicks alone.
import { lazy, Suspense, useCallback, useEffect, useLayoutEffect, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useCanEdit } from "../../../access/permissions";
import { isTypingTarget } from "../../../kit/typing";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { useErpStore } from "../../../stores/erpStore";
import { conditionHolds } from "../../../chains/condition";
import { actionButtons } from "../../../chains/actionButtons";
import { loadRunner } from "../../../chains/loadRunner";
import { chainPayload, encodeSharePayload } from "../../../chains/sharePayload";
import { isWaitStep, stepLabel, type ChainRecord, type ChainStep } from "../../../chains/types";
import { failWorkflow, useWorkflowStatusStore } from "../../../chains/workflowStatus";
import { barChains, COLLAPSED_KEY, contextTags, personaColour, personaTag, RESERVE_COLLAPSED, RESERVE_FULL, stripText } from "./chainBar";
import { navigationStep } from "./recorder";
import { selectedRecord } from "./selectedRecord";
import "./chainBar.css";


// The drawer and the dialogs are loaded the first time they open; the QR dialog brings the code generator with it.
const ChainDrawer = lazy(() => import("./ChainDrawer").then((m) => ({ default: m.ChainDrawer })));
const SaveChainDialog = lazy(() => import("./SaveChainDialog").then((m) => ({ default: m.SaveChainDialog })));
const DestructiveDialog = lazy(() => import("./DestructiveDialog").then((m) => ({ default: m.DestructiveDialog })));
const ShareQrDialog = lazy(() => import("../../../chains/ShareQrDialog").then((m) => ({ default: m.ShareQrDialog })));

export const SKIP_CYCLE = "Recorded workflow stopped: automatic skip cycle. Edit the branch or skip condition before replaying.";
const HINT_CLASS = "_cl-next-target";

function readCollapsed(): boolean {
  try {
    return localStorage.getItem(COLLAPSED_KEY) === "1";
  } catch {
    return false;
  }
}

/** NEXT: advances past the steps whose skip condition holds on the record shown, and plays the step
 *  reached. A skip that comes back to a step already passed over stops the chain. */
export async function nextStep(): Promise<void> {
  const store = useCorvantiLinkStore.getState;
  let step = store().advanceChain();
  const passed = new Set<number>();
  while (step?.skipIf && conditionHolds(step.skipIf, { entity: selectedRecord(useErpStore.getState().currentView) })) {
    const at = store().activeStepIndex;
    if (passed.has(at)) {
      store().stopChain();
      failWorkflow(SKIP_CYCLE);
      return;
    }
    passed.add(at);
    step = store().advanceChain();
  }
  if (step) await (await loadRunner()).playStep(step);
}

function statusClass(status: { failed: boolean; waiting: boolean }): string {
  if (status.failed) return "cl-bar__status cl-bar__status--failed";
  return status.waiting ? "cl-bar__status cl-bar__status--waiting" : "cl-bar__status";
}

/** Starts a chain from the bar: a chain that looks destructive asks first (not when headless). */
function useChainStarter() {
  const [confirming, setConfirming] = useState<{ chain: ChainRecord; matches: string[] } | null>(null);
  const start = useCallback((chain: ChainRecord) => {
    void import("./destructive").then(({ destructiveMatches }) => {
      const matches = useCorvantiLinkStore.getState().isHeadless ? [] : destructiveMatches(chain);
      if (matches.length > 0) setConfirming({ chain, matches });
      else void loadRunner().then((r) => r.startChainRun(chain));
    });
  }, []);
  return { start, confirming, setConfirming };
}

/** What the step after the current one will use: the button of an action, else the view's sidebar entry. */
function nextTarget(step: ChainStep): Element | undefined {
  if (step.type === "action" && step.actionText) return actionButtons(step.actionText)[0];
  if (step.view) return [...document.querySelectorAll(".nav-btn")].find((b) => b.getAttribute("data-view") === step.view);
  return undefined;
}

/** The outline on the next step's target, looked for again as the page changes (a dialog the current step
 *  opened holds the next step's button). */
function useNextTargetHint(step: ChainStep | undefined) {
  const view = useErpStore((s) => s.currentView);
  useEffect(() => {
    if (!step) return;
    let target: Element | undefined;
    const mark = () => {
      const found = nextTarget(step);
      if (found === target) return;
      target?.classList.remove(HINT_CLASS);
      target = found;
      target?.classList.add(HINT_CLASS);
      // A sidebar entry below the fold (or a button off screen) is brought into view with its outline.
      target?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
    };
    mark();
    const watcher = new MutationObserver(mark);
    watcher.observe(document.body, { childList: true, subtree: true });
    return () => {
      watcher.disconnect();
      target?.classList.remove(HINT_CLASS);
    };
  }, [step, view]);
}

/** The chips that fit the strip whole are shown; those that would be cut at its end are hidden and out of
 *  the tab order, and their number is returned, so the bar can say it (the drawer of all chains lists every
 *  chain). Measured when the browser lays the strip out (the first time before it is painted) and again as the
 *  strip or its chips change, so drawing the bar never makes the page lay itself out in the middle of an update. */
function useWholeChips(element: HTMLDivElement | null): number {
  const [hidden, setHidden] = useState(0);
  useLayoutEffect(() => {
    if (!element) return;
    const fit = () => {
      const end = element.getBoundingClientRect().right;
      let beyondCount = 0;
      for (const chip of element.children) {
        const beyond = chip.getBoundingClientRect().right > end + 0.5;
        chip.toggleAttribute("data-beyond", beyond);
        chip.toggleAttribute("inert", beyond);
        if (beyond) beyondCount++;
      }
      setHidden(beyondCount);
    };
    const resized = new ResizeObserver(fit);
    resized.observe(element);
    const changed = new MutationObserver(fit);
    changed.observe(element, { childList: true, subtree: true, characterData: true });
    return () => {
      resized.disconnect();
      changed.disconnect();
    };
  }, [element]);
  return element ? hidden : 0;
}

export function ChainBar() {
  const sidebarCollapsed = useErpStore((s) => s.sidebarCollapsed);
  const view = useErpStore((s) => s.currentView);
  const { links, recording, activeChainId, activeStepIndex, chainContext, chainFavorites, drawerOpen } = useCorvantiLinkStore(
    useShallow((s) => ({
      links: s.links,
      recording: s.recording,
      activeChainId: s.activeChainId,
      activeStepIndex: s.activeStepIndex,
      chainContext: s.chainContext,
      chainFavorites: s.chainFavorites,
      drawerOpen: s.drawerOpen,
    })),
  );
  const status = useWorkflowStatusStore(useShallow((s) => ({ running: s.running, message: s.message, failed: s.failed, waiting: s.waiting, dismiss: s.dismiss })));
  const mayEdit = useCanEdit();
  const [collapsed, setCollapsed] = useState(readCollapsed);
  const [roomy, setRoomy] = useState(false);
  const [qrChain, setQrChain] = useState<ChainRecord | null>(null);
  const [toSave, setToSave] = useState<ChainStep[] | null>(null);
  const { start, confirming, setConfirming } = useChainStarter();
  const [chipStrip, setChipStrip] = useState<HTMLDivElement | null>(null);
  const hiddenChips = useWholeChips(chipStrip);
  const chips = barChains(links, chainFavorites);

  const active = activeChainId === null ? undefined : links.find((l) => l.id === activeChainId);
  const playing = active !== undefined;
  const current = active?.steps[activeStepIndex];
  const pausing = current !== undefined && isWaitStep(current);
  const showCollapsed = collapsed && !recording.active && !playing && !status.message;

  useLayoutEffect(() => {
    document.documentElement.style.setProperty("--hv-cl-bar-reserve", showCollapsed ? RESERVE_COLLAPSED : RESERVE_FULL);
  }, [showCollapsed]);
  useEffect(() => {
    const root = document.documentElement;
    if (recording.active) root.setAttribute("data-cl-recording", "");
    else root.removeAttribute("data-cl-recording");
  }, [recording.active]);
  useNextTargetHint(playing ? active?.steps[activeStepIndex + 1] : undefined);

  // Space moves on from a pause step, except in a field.
  useEffect(() => {
    if (!pausing) return;
    const onKey = (e: KeyboardEvent) => {
      if ((e.key !== " " && e.code !== "Space") || isTypingTarget(e.target)) return;
      e.preventDefault();
      e.stopPropagation();
      void nextStep();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [pausing, activeStepIndex]);

  const setCollapsedStored = (value: boolean) => {
    setCollapsed(value);
    try {
      localStorage.setItem(COLLAPSED_KEY, value ? "1" : "0");
    } catch {
      // The bar still collapses for this page.
    }
  };

  const record = () => {
    const store = useCorvantiLinkStore.getState();
    store.startRecording();
    const { currentView, selectedEntityId } = useErpStore.getState();
    store.recordStep(navigationStep(currentView, selectedEntityId));
  };
  const saveRecording = () => {
    const { steps } = useCorvantiLinkStore.getState().stopRecording();
    if (steps.length > 0) setToSave(steps);
  };

  const left = sidebarCollapsed ? "var(--sidebar-collapsed-width)" : "var(--sidebar-width)";
  const dialogs = (
    <Suspense fallback={null}>
      {toSave && <SaveChainDialog steps={toSave} onClose={() => setToSave(null)} />}
      {confirming && (
        <DestructiveDialog
          chain={confirming.chain}
          matches={confirming.matches}
          onCancel={() => setConfirming(null)}
          onRun={() => {
            const chain = confirming.chain;
            setConfirming(null);
            void loadRunner().then((r) => r.startChainRun(chain));
          }}
        />
      )}
      {qrChain && (
        <ShareQrDialog payload={encodeSharePayload(chainPayload(qrChain))} label={qrChain.name} onClose={() => setQrChain(null)} inChainBar />
      )}
    </Suspense>
  );

  if (showCollapsed)
    return (
      <div className="cl-bar cl-bar--collapsed" data-cl-bar="" data-testid="chain-bar" style={{ left }}>
        <button type="button" className="cl-bar__brand" title="Show Corvanti Link bar" onClick={() => setCollapsedStored(false)}>
          CORVANTI LINK <span aria-hidden="true">▲</span>
        </button>
        {links.length > 0 && (
          <span className="cl-bar__hidden">
            {links.length} {links.length === 1 ? "chain" : "chains"} hidden
          </span>
        )}
        {dialogs}
      </div>
    );

  return (
    <div className={roomy ? "cl-bar cl-bar--roomy" : "cl-bar"} data-cl-bar="" data-testid="chain-bar" style={{ left }}>
      {drawerOpen && !recording.active && !playing && (
        <Suspense fallback={null}>
          <ChainDrawer onRun={start} onQr={setQrChain} />
        </Suspense>
      )}
      <button type="button" className="cl-bar__brand" onClick={() => setRoomy((r) => !r)}>
        CORVANTI LINK
      </button>
      {status.message && (
        <div className={statusClass(status)} data-testid="workflow-status">
          <span role={status.failed ? "alert" : "status"} title={status.message}>
            {status.message}
          </span>
          {status.running ? (
            <button type="button" className="cl-bar__btn" onClick={() => void loadRunner().then((r) => r.stopSavedGraph())}>
              Stop workflow
            </button>
          ) : status.waiting ? (
            <button type="button" className="cl-bar__btn" onClick={() => void loadRunner().then((r) => r.skipWaitingRun())}>
              Skip run
            </button>
          ) : (
            <button type="button" className="cl-bar__btn" onClick={status.dismiss}>
              Dismiss
            </button>
          )}
        </div>
      )}
      {!recording.active && !playing && (
        <button type="button" className="cl-bar__btn cl-bar__icon" title="Hide Corvanti Link bar" onClick={() => setCollapsedStored(true)}>
          ▼
        </button>
      )}

      {recording.active && (
        <div className="cl-bar__group" data-testid="recording-controls">
          <span className="cl-bar__rec" role="status">
            <span className="cl-bar__rec-dot" aria-hidden="true" />
            REC {recording.steps.length} steps
          </span>
          <button type="button" className="cl-bar__btn cl-bar__btn--go" onClick={saveRecording}>
            SAVE
          </button>
          <button type="button" className="cl-bar__btn" onClick={() => useCorvantiLinkStore.getState().cancelRecording()}>
            CANCEL
          </button>
        </div>
      )}

      {!recording.active && playing && active && (
        <div className="cl-bar__group cl-bar__playback" data-testid="playback">
          <span className="cl-bar__name">{active.name}</span>
          {current && (
            <span className="cl-bar__now" data-testid="current-step">
              {pausing ? (
                <>
                  <b>⏸ Pause</b> {stepLabel(current)} <kbd>Space</kbd>
                </>
              ) : (
                <>
                  <b>▶ Now</b> {stepLabel(current)}
                </>
              )}
            </span>
          )}
          {contextTags(chainContext).map((t) => (
            <span key={t.tag} className="cl-bar__ctx">
              <b>{t.tag}</b> {t.value}
            </span>
          ))}
          <ol className="cl-bar__strip" aria-label="Steps">
            {active.steps.map((s, i) => (
              <li key={i} className={i < activeStepIndex ? "cl-step cl-step--done" : i === activeStepIndex ? "cl-step cl-step--now" : "cl-step"} aria-current={i === activeStepIndex ? "step" : undefined}>
                {stripText(s)}
              </li>
            ))}
          </ol>
          <button type="button" className={pausing ? "cl-bar__btn cl-bar__btn--pause" : "cl-bar__btn cl-bar__btn--next"} onClick={() => void nextStep()}>
            NEXT
          </button>
          <button type="button" className="cl-bar__btn cl-bar__btn--stop" onClick={() => useCorvantiLinkStore.getState().stopChain()}>
            STOP
          </button>
        </div>
      )}

      {!recording.active && !playing && (
        <div className="cl-bar__group cl-bar__idle">
          {mayEdit && (
            <button type="button" className="cl-bar__btn cl-bar__btn--rec" onClick={record}>
              RECORD
            </button>
          )}
          {links.length === 0 && <span className="cl-bar__empty">No chains yet — hit Record and navigate a workflow</span>}
          <div className="cl-bar__chips" ref={setChipStrip}>
            {chips.map((chain) => {
              const pinned = chainFavorites.includes(chain.id);
              const here = chain.entityScope !== undefined && chain.entityScope === view;
              const used = chain.useCount ?? 0;
              const title = `${chain.description} (used ${used}x)${here ? " — active on this view" : ""}${pinned ? " · pinned" : ""}`;
              return (
                <span key={chain.id} className={here ? "cl-chipset cl-chipset--here" : "cl-chipset"}>
                  <button type="button" className="cl-bar__chip" title={title} onClick={() => start(chain)}>
                    {pinned && <span aria-label="pinned">★</span>}
                    <span className="cl-persona" style={{ color: personaColour(chain.persona) }}>
                      {personaTag(chain.persona)}
                    </span>
                    <span className="cl-bar__chip-name">{chain.name}</span>
                    {used > 0 && <span className="cl-bar__uses">{used}x</span>}
                  </button>
                  <button type="button" className="cl-bar__qr" title="Show QR code for this chain" onClick={() => setQrChain(chain)}>
                    ▦
                  </button>
                </span>
              );
            })}
          </div>
          {/* When no chip has room (a waiting run's line takes the bar), ALL CHAINS (n) stands for them all. */}
          {hiddenChips > 0 && hiddenChips < chips.length && (
            <button
              type="button"
              className="cl-bar__btn cl-bar__more"
              data-testid="hidden-chips"
              title={`${hiddenChips} of the bar's chains have no room here: open the list of all chains`}
              onClick={() => useCorvantiLinkStore.getState().setDrawerOpen(true)}
            >
              +{hiddenChips} hidden
            </button>
          )}
          <button
            type="button"
            className="cl-bar__btn cl-bar__all"
            title="Browse all Corvanti Link chains"
            onClick={() => useCorvantiLinkStore.getState().setDrawerOpen(!drawerOpen)}
          >
            {drawerOpen ? "▼ CLOSE" : `▲ ALL CHAINS (${links.length})`}
          </button>
        </div>
      )}
      {dialogs}
    </div>
  );
}
