// The chain page ("Corvanti Link"): saved chains, suggestions and, in advanced mode, the graph editor,
// traces and the flow overview.
import { useState } from "react";
import { useCanvasRun } from "../graph/canvasRun";
import { useCorvantiLinkStore, type ChainMode } from "../../../chains/corvantiLinkStore";
import { FlowTab } from "./flow/FlowTab";
import { GraphTab } from "./GraphTab";
import { PlayingBanner } from "./PlayingBanner";
import { SavedTab } from "./SavedTab";
import { TraceTab } from "./trace/TraceTab";
import "./chainPage.css";

export const CHAIN_PAGE_TABS = [
  { id: "saved", label: "Saved" },
  { id: "trace", label: "Trace" },
  { id: "graph", label: "Graph" },
  { id: "flow", label: "Flow" },
] as const;
export type ChainPageTab = (typeof CHAIN_PAGE_TABS)[number]["id"];

const MODES: readonly { mode: ChainMode; title: string }[] = [
  { mode: "simple", title: "Record + replay linear chains. Most users start here." },
  { mode: "advanced", title: "Unlock the node-graph editor, waits, branching, and cross-module trace views." },
];

function CanvasPlayButton() {
  const { running, play, stop } = useCanvasRun();
  return (
    <button type="button" className={running ? "btn cp-play cp-play--running" : "btn btn-primary cp-play"} onClick={() => (running ? stop() : play())}>
      {running ? "■ Stop" : "▶ Play"}
    </button>
  );
}

export function ChainPage() {
  const mode = useCorvantiLinkStore((s) => s.mode);
  const setMode = useCorvantiLinkStore((s) => s.setMode);
  const [chosenTab, setTab] = useState<ChainPageTab>("saved");
  const tab: ChainPageTab = mode === "advanced" ? chosenTab : "saved";

  const chooseMode = (next: ChainMode) => {
    setMode(next);
    if (next === "simple") setTab("saved");
  };

  return (
    <div className="cp-page" data-testid="chain-page">
      <div className="cp-header">
        <h2 className="cp-header__title">Corvanti Link</h2>
        <div className="cp-modes" role="group" aria-label="Mode">
          {MODES.map((m) => (
            <button key={m.mode} type="button" title={m.title} aria-pressed={mode === m.mode} className={mode === m.mode ? "cp-modes__mode cp-modes__mode--active" : "cp-modes__mode"} onClick={() => chooseMode(m.mode)}>
              {m.mode}
            </button>
          ))}
        </div>
        {mode === "advanced" && (
          <>
            <div className="cp-tabs" role="tablist">
              {CHAIN_PAGE_TABS.map((t) => (
                <button key={t.id} type="button" role="tab" aria-selected={tab === t.id} className={tab === t.id ? "cp-tabs__tab cp-tabs__tab--active" : "cp-tabs__tab"} onClick={() => setTab(t.id)}>
                  {t.label}
                </button>
              ))}
            </div>
            <CanvasPlayButton />
          </>
        )}
      </div>
      <PlayingBanner />
      {tab === "saved" && <SavedTab onAdvanced={() => chooseMode("advanced")} />}
      {tab === "trace" && <TraceTab />}
      {tab === "graph" && <GraphTab />}
      {tab === "flow" && <FlowTab />}
    </div>
  );
}
