// The "Scheduled chains" card over the chains of the store.
import { useCorvantiLinkStore } from "../../../chains/corvantiLinkStore";
import { ScheduledChainsPanel } from "./ScheduledChainsPanel";

export function ScheduledChainsCard() {
  return <ScheduledChainsPanel chains={useCorvantiLinkStore((s) => s.links)} />;
}
