// The banner over the chain page while a linear chain plays: where it is and the way on or out. Space on a
// pause step is the chain bar's; Next Step here simply moves to the following step and plays it.
import { playStep } from "../../../chains/runner";
import { isWaitStep, stepLabel } from "../../../chains/types";
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";

export function PlayingBanner() {
  const chain = useCorvantiLinkStore((s) => (s.activeChainId === null || s.isHeadless ? undefined : s.links.find((l) => l.id === s.activeChainId)));
  const index = useCorvantiLinkStore((s) => s.activeStepIndex);
  const advanceChain = useCorvantiLinkStore((s) => s.advanceChain);
  const stopChain = useCorvantiLinkStore((s) => s.stopChain);
  const step = chain?.steps?.[index];
  if (!chain || !step) return null;
  const pause = isWaitStep(step);

  const next = () => {
    const following = advanceChain();
    if (following) void playStep(following);
  };

  return (
    <div className={pause ? "cp-banner cp-banner--waiting" : "cp-banner"} role="status" data-testid="playing-banner">
      <span className="cp-banner__text">
        <b>{pause ? "Waiting" : "Playing"}</b>
        {`: ${chain.name}`}
        <span className="cp-banner__step">{`Step ${index + 1} of ${chain.steps.length}`}</span>
        {` — ${stepLabel(step)}`}
        {pause && " — Press Space to continue"}
      </span>
      {pause ? (
        <kbd className="cp-banner__hint">Press Space</kbd>
      ) : (
        <button type="button" className="btn" onClick={next}>
          Next Step
        </button>
      )}
      <button type="button" className="btn btn-danger" onClick={stopChain}>
        Stop
      </button>
    </div>
  );
}
