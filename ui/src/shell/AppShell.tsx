// The frame around every screen: the sidebar, the header with the view's title, the search box and the
// theme switch, the title strip, the main area with the current view's screen, and the overlays (toasts,
// context menu). It owns the global keys and the hooks that feed the chain recorder.
import { lazy, Suspense, useEffect, useLayoutEffect, useRef, useState } from "react";
import { ChainBar } from "./chains/bar/ChainBar";
import { choiceStep, navigationStep } from "./chains/bar/recorder";
import { loadRunner } from "../chains/loadRunner";
import { useAutoBackupTimer } from "../system/backup/autoBackupTimer";
import { utcToday } from "../lib/clock";
import { useCorvantiLinkStore } from "../chains/corvantiLinkStore";
import { useErpStore } from "../stores/erpStore";
import { useHotkeyStore } from "../stores/hotkeyStore";
import { afterFirstPaint, usePainted } from "./afterPaint";
import { ContextMenu } from "../kit/ContextMenu";
// The tour panel's sheet keeps its place in the cascade, though the panel itself is loaded later.
import "./demoTour/demoTour.css";
import { recoverUnfinishedTour } from "./demoTour/demoJournal";
import { dialogOpen } from "../kit/dialogs";
import { focusGlobalSearch, GlobalSearchBox, globalSearchShown } from "./GlobalSearchBox";
import { MixerView } from "./mixer/MixerView";
import { newRecordButton } from "./newRecordButton";
import { ScanBar } from "./ScanBar";
import { isBurstKey, runShortcut } from "./scanCapture";
import { ViewScreen } from "./screens";
import { ScreenHostProvider } from "./screenHost";
import { Sidebar } from "./Sidebar";
import { ThemeSwitch, useAppliedTheme } from "./theme";
import { ToastStack } from "./ToastStack";
import { isTypingTarget } from "../kit/typing";
import { useAppVersion } from "./version";
import { isViewId, viewSection, viewTitle } from "../lib/views";
// The shell's style sheets, in cascade order: the shared rules first, then each shell component's own sheet,
// which sits beside it. They are imported here rather than by the components so that order holds.
import "./styles.css";
import "./themeSwitch.css";
import "./Sidebar.css";
import "./ToastStack.css";
import "../kit/ContextMenu.css";
import "../kit/dialogs/dialogs.css";
import "./CommandPalette.css";
import "./mixer/MixerView.css";

// Drawn only when asked for: loaded after the first paint, or by the palette key if it comes first.
const CommandPalette = lazy(() => import("./CommandPalette").then((m) => ({ default: m.CommandPalette })));
const DemoTourPanel = lazy(() => import("./demoTour/DemoTourPanel").then((m) => ({ default: m.DemoTourPanel })));

/** The palette, new-record and help keys, as bound in the settings, and "/" for the search box. They
 *  stay quiet while the user types in a field, holds Ctrl, Alt or Meta (the browser's own keys), or a
 *  dialog is open (Escape closes dialogs and the palette in the dialog frame itself). Ctrl+K (Cmd+K)
 *  reaches the search box from fields too, but not from inside an open dialog. The keys of a scanner
 *  burst are not shortcuts. */
function useGlobalKeys(togglePalette: () => void) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (typeof e.key !== "string" || dialogOpen() || isBurstKey(e)) return;
      if (e.key === "k" && (e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey) {
        if (focusGlobalSearch()) e.preventDefault();
        return;
      }
      if (isTypingTarget(e.target) || e.ctrlKey || e.altKey || e.metaKey) return;
      const key = e.key.toLowerCase();
      const { bindings } = useHotkeyStore.getState();
      if (key === bindings.command_palette?.toLowerCase()) {
        e.preventDefault();
        runShortcut(e, togglePalette);
      } else if (key === bindings.new_record?.toLowerCase()) {
        if (newRecordButton()) {
          e.preventDefault();
          runShortcut(e, () => newRecordButton()?.click());
        }
      } else if (key === bindings.open_help?.toLowerCase()) {
        e.preventDefault();
        runShortcut(e, () => useErpStore.getState().setView("help"));
      } else if (e.key === "/") {
        if (globalSearchShown()) {
          e.preventDefault();
          runShortcut(e, focusGlobalSearch);
        }
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [togglePalette]);
}

// Buttons whose clicks are the chain bar's own or session controls, never recorded as steps.
const UNRECORDED = new Set(["SAVE CHAIN", "NEXT", "STOP", "RECORD", "EXPORT", "LESS", "CORVANTI LINK", "Logout"]);

/** While a chain is being recorded: every navigation, every button click and every choice in a select on a
 *  screen, as a step. */
function useChainRecorder() {
  const active = useCorvantiLinkStore((s) => s.recording.active);

  useEffect(() => {
    if (!active) return;
    return useErpStore.subscribe((state, prev) => {
      if (state.currentView === prev.currentView && state.selectedEntityId === prev.selectedEntityId) return;
      useCorvantiLinkStore.getState().recordStep(navigationStep(state.currentView, state.selectedEntityId));
    });
  }, [active]);

  useEffect(() => {
    if (!active) return;
    const onClick = (e: MouseEvent) => {
      const button = e.target instanceof Element ? e.target.closest("button") : null;
      if (!button || button.classList.contains("nav-btn") || button.closest("[data-cl-bar]")) return;
      const text = (button.textContent ?? "").trim();
      const view = useErpStore.getState().currentView;
      if (!text || UNRECORDED.has(text) || view === "settings") return;
      useCorvantiLinkStore.getState().recordStep({ type: "action", actionText: text, view, label: `Click: ${text}` });
    };
    document.addEventListener("click", onClick, true);
    return () => document.removeEventListener("click", onClick, true);
  }, [active]);

  // A pick in a select (a picker in a dialog, a filter on a screen) is a step too, so that replay makes it.
  useEffect(() => {
    if (!active) return;
    const onChange = (e: Event) => {
      const select = e.target instanceof HTMLSelectElement ? e.target : null;
      if (!select || select.closest("[data-cl-bar]")) return;
      const view = useErpStore.getState().currentView;
      if (view === "settings") return;
      const step = choiceStep(select, view);
      if (step) useCorvantiLinkStore.getState().recordStep(step);
    };
    document.addEventListener("change", onChange, true);
    return () => document.removeEventListener("change", onChange, true);
  }, [active]);
}

/** The chain runner's part of the page (the scheduler's calls, the shared chains): its chunk is loaded after
 *  the first paint, and started then. */
function useChainFeature() {
  useEffect(() => {
    let ended = false;
    let stop: (() => void) | undefined;
    const cancel = afterFirstPaint(() => {
      void loadRunner().then((runner) => {
        if (!ended) stop = runner.startChainFeature();
      });
    });
    return () => {
      ended = true;
      cancel();
      stop?.();
    };
  }, []);
}

function Header({ view }: { view: string }) {
  const section = viewSection(view);
  return (
    <header className="hv-header">
      <div className="hv-header__title">
        <h1 className="hv-header__heading">{viewTitle(view)}</h1>
        {section && <span className="hv-pn">{section}</span>}
      </div>
      <div className="hv-header__tools">
        <ScanBar />
        <GlobalSearchBox />
        <ThemeSwitch />
      </div>
    </header>
  );
}

function TitleStrip() {
  const version = useAppVersion();
  return (
    <div className="hv-strip" data-testid="title-strip">
      <span>
        Drawing <b>HV-QUOR-001</b>
      </span>
      <span>
        Rev <b data-testid="strip-rev">{version ?? "—"}</b>
      </span>
      <span>
        Date <b data-testid="strip-date">{utcToday()}</b>
      </span>
      <span className="hv-strip__status">
        Status <b>Released</b>
      </span>
    </div>
  );
}

/** The current view's screen; an id outside the table shows the dashboard's. */
function MainScreen({ view }: { view: string }) {
  if (view === "mixer") return <MixerView />;
  return <ViewScreen view={isViewId(view) ? view : "dashboard"} />;
}

// Started once per page: undoes a demo tour that a reload, a closed tab or a crash cut short.
let tourRecovery: Promise<void> | null = null;
function useTourRecovery() {
  useEffect(() => {
    tourRecovery ??= recoverUnfinishedTour().then(async (touched) => {
      if (touched) await (await import("./demoTour/demoTourStore")).reloadTouchedLists();
    });
  }, []);
}

export function AppShell() {
  useAppliedTheme();
  const view: string = useErpStore((s) => s.currentView);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [togglePalette] = useState(() => () => setPaletteOpen((open) => !open));
  const [closePalette] = useState(() => () => setPaletteOpen(false));
  useGlobalKeys(togglePalette);
  useChainRecorder();
  useChainFeature();
  useAutoBackupTimer();
  useTourRecovery();
  const painted = usePainted();
  // The main area is one element for every view: a new view opens at its top, not where the last was scrolled.
  // The first view opens at the top already; setting scrollTop then would only lay out the page early.
  const content = useRef<HTMLElement>(null);
  const scrolledView = useRef(view);
  useLayoutEffect(() => {
    if (scrolledView.current === view) return;
    scrolledView.current = view;
    if (content.current) content.current.scrollTop = 0;
  }, [view]);

  return (
    <ScreenHostProvider value={ViewScreen}>
      <div className="hv-app" data-palette-open={paletteOpen ? "true" : "false"}>
        <div className="hv-app__row">
          <Sidebar />
          <div className="hv-main">
            <Header view={view} />
            <TitleStrip />
            <main className="hv-content" data-view={view} ref={content}>
              <MainScreen view={view} />
            </main>
          </div>
        </div>
        <Suspense fallback={null}>
          {painted && <DemoTourPanel />}
          {(painted || paletteOpen) && <CommandPalette open={paletteOpen} onClose={closePalette} />}
        </Suspense>
        <ToastStack />
        <ChainBar />
        <ContextMenu />
      </div>
    </ScreenHostProvider>
  );
}
