// The "Scheduled chains" card over the chains of the store.
import { useCorvantiLinkStore } from "../corvantiLinkStore";
import { ScheduledChainsPanel } from "./ScheduledChainsPanel";

export function ScheduledChainsCard() {
  return <ScheduledChainsPanel chains={useCorvantiLinkStore((s) => s.links)} />;
}
