// The chain runner: plays a linear chain's steps in the live page (opening views, selecting records,
// clicking the one matching button, focusing fields), runs saved graph chains on the run engine with a run
// id that survives a stop or a failure, keeps the shared-library chains in step with the back end, starts
// chains by name for scans and shared codes, and answers the back end's scheduler when a schedule fires.
import { invoke, listen } from "../lib/bridge";
import type { ScheduledRunStatus } from "./commands";
import { newUuidV4 } from "../lib/uuid";
import { isTypingTarget } from "../kit/typing";
import { screenInUse } from "../kit/unsavedInput";
import { isViewId, type ViewId } from "../lib/views";
import { actionButtons } from "./actionButtons";
import { dialogAnswer } from "./stepRefusal";
import { useCorvantiLinkStore, type ChainContext } from "./corvantiLinkStore";
import { useErpStore } from "../stores/erpStore";
import { checkSteps, errorForm } from "./condition";
import { graphRunIdentity, graphRunInProgress, runGraph, type RunStatus } from "./engine";
import { fromSharedRow, isWaitStep, toSharedWire, withoutWaitMarker, type ChainRecord, type ChainStep, type GraphNode, type NewChain } from "./types";
import { failWorkflow, setWorkflowStatus, useWorkflowStatusStore } from "./workflowStatus";
import { scheduleRunsChanged } from "./scheduleRuns";

export const SAVED_GRAPH_RUN_PREFIX = "quorvalinde.saved-graph-run.";
export const STEP_SETTLE_MS = 200;
const STOP_POLL_MS = 100;

const links = () => useCorvantiLinkStore.getState();
const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Whether a graph run, a running workflow or a playing chain is in progress (resets wait for them). */
export function automationInProgress(): boolean {
  return graphRunInProgress() || useWorkflowStatusStore.getState().running || links().activeChainId !== null;
}

// ---- context templates and page access -------------------------------------------------------------

const CONTEXT_TEMPLATE = /\$\{context\.([A-Za-z0-9_]+)\}/gi;

/** Fills "${context.KEY}" templates from the context; null when a value is missing or empty, or a
 *  template is left. */
export function resolveEntityId(template: string, context: ChainContext): string | null {
  let missing = false;
  const text = template.replace(CONTEXT_TEMPLATE, (_whole, key: string) => {
    const value = Object.prototype.hasOwnProperty.call(context, key) ? context[key] : undefined;
    if (value === undefined || value === null || value === "") missing = true;
    return value === undefined || value === null ? "" : String(value);
  });
  return missing || text.includes("${") ? null : text;
}

/** Opens a view, with a record when the target names one. */
function openTarget(view: string, entityId: string | undefined, context: ChainContext): void {
  let record: string | null = null;
  if (entityId !== undefined) {
    record = resolveEntityId(entityId, context);
    if (record === null) throw new Error(`Missing workflow context for ${entityId}`);
  }
  const target = (isViewId(view) ? view : "dashboard") as ViewId;
  const erp = useErpStore.getState();
  if (record !== null && record !== "") erp.navigateToEntity(target, record);
  else erp.setView(target);
}

/** The element of a recorded field: by DOM id, else the first with that name. */
function recordedField(fieldId: string): HTMLElement | undefined {
  return document.getElementById(fieldId) ?? document.getElementsByName(fieldId)[0];
}

function focusField(fieldId: string): void {
  const element = recordedField(fieldId);
  if (!element) throw new Error(`Field unavailable: ${fieldId}`);
  element.focus();
}

/** Makes a recorded choice in the select `fieldId`, as the user's pick would (the screen hears the change). */
function chooseValue(fieldId: string, value: string, label: string): void {
  const element = recordedField(fieldId);
  if (!(element instanceof HTMLSelectElement)) throw new Error(`Field unavailable: ${fieldId}`);
  if (![...element.options].some((o) => o.value === value)) throw new Error(`Choice unavailable: ${label}`);
  Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value")!.set!.call(element, value);
  element.dispatchEvent(new Event("change", { bubbles: true }));
}

/** Clicks the one button that carries out the action; a click in a dialog waits for the dialog's answer,
 *  and a refusal there stops the chain with the dialog's own words. */
async function clickAction(actionText: string, stepName: string): Promise<void> {
  const matches = actionButtons(actionText);
  if (matches.length !== 1) {
    throw new Error(`Action '${actionText}' needs exactly one available button; found ${matches.length}. Open the correct record and retry.`);
  }
  const dialog = matches[0].closest('[role="dialog"], [role="alertdialog"]');
  matches[0].click();
  if (!dialog) return;
  const refusal = await dialogAnswer(dialog);
  if (refusal) throw new Error(`${stepName} '${actionText}' was refused: ${refusal}`);
}

// ---- linear chains ---------------------------------------------------------------------------------

/** Plays one step of the playing chain (or a single step outside one); false when it was not carried out. */
export async function playStep(step: ChainStep): Promise<boolean> {
  const chainId = links().activeChainId;
  try {
    const chain = chainId === null ? undefined : links().links.find((l) => l.id === chainId);
    checkSteps(chain ? chain.steps : [step]);
    // A click is made where the user is when the view is already its own: opening the view again would
    // close the record or the dialog it was recorded in.
    const inPlace = (step.type === "action" || step.value !== undefined) && step.view === useErpStore.getState().currentView;
    if (step.view && !inPlace) openTarget(step.view, step.entityId, links().chainContext);
    await sleep(STEP_SETTLE_MS);
    if (chainId !== null && links().activeChainId !== chainId) return false;
    if (step.type === "action") {
      if (!step.actionText) throw new Error("Recorded action has no target");
      await clickAction(step.actionText, chainId === null ? "Step" : `Step ${links().activeStepIndex + 1}`);
    }
    if (step.fieldId && step.value !== undefined) chooseValue(step.fieldId, step.value, step.label);
    else if (step.fieldId) focusField(step.fieldId);
    return true;
  } catch (e) {
    links().stopChain();
    failWorkflow(`Recorded workflow stopped: ${errorForm(e)}`);
    return false;
  }
}

// ---- saved graph chains ----------------------------------------------------------------------------

let stopRequested = false;

/** Asks the saved-graph run in progress to stop (before its next node; waits and delays within 100 ms). */
export function stopSavedGraph(): void {
  stopRequested = true;
}

/** Waits for the operator to press `key` outside fields (the press is consumed), or for a stop. */
export function waitForKey(key: string, stopped: () => boolean): Promise<void> {
  const wanted = key.toLowerCase();
  return new Promise((resolve) => {
    const finish = () => {
      window.removeEventListener("keydown", onKey, true);
      clearInterval(poll);
      resolve();
    };
    const onKey = (e: KeyboardEvent) => {
      if (isTypingTarget(e.target)) return;
      const name = e.key === " " ? "Space" : e.key;
      if (typeof name !== "string" || name.toLowerCase() !== wanted) return;
      e.preventDefault();
      e.stopPropagation();
      finish();
    };
    const poll = setInterval(() => stopped() && finish(), STOP_POLL_MS);
    window.addEventListener("keydown", onKey, true);
  });
}

/** The operator's yes or no; tests replace it. */
export const operatorConfirm = { ask: (text: string): boolean | Promise<boolean> => window.confirm(text) };

interface StoredRun {
  identity: string;
  runId: string;
}

function storedRun(key: string): StoredRun | null {
  try {
    const value = JSON.parse(localStorage.getItem(key) ?? "null") as StoredRun | null;
    return value && typeof value.identity === "string" && typeof value.runId === "string" ? value : null;
  } catch {
    return null;
  }
}

/** Runs a chain's graph. Does nothing while a workflow runs; the outcome is in the workflow status.
 *  `beforeScreen`, when given, is awaited before a node opens a screen; false stops the run there. */
export async function runSavedGraph(chain: ChainRecord, beforeScreen?: () => Promise<boolean>): Promise<void> {
  if (useWorkflowStatusStore.getState().running) return;
  const context = { ...links().chainContext };
  links().stopChain();
  stopRequested = false;
  setWorkflowStatus({ running: true, failed: false, message: `Running ${chain.name}` });
  try {
    const runKey = SAVED_GRAPH_RUN_PREFIX + chain.id;
    const nodes = chain.graph?.nodes ?? [];
    const edges = chain.graph?.edges ?? [];
    if (nodes.length === 0) throw new Error("Saved workflow has no graph nodes");
    const identity = graphRunIdentity(nodes, edges);
    const previous = storedRun(runKey);
    const runId = previous && previous.identity === identity ? previous.runId : newUuidV4();
    localStorage.setItem(runKey, JSON.stringify({ identity, runId }));

    const stopped = () => stopRequested;
    // The field the run itself put the focus in: leaving it is not taking anything from the user.
    let focusedByRun: HTMLElement | null = null;
    const result = await runGraph(nodes, edges, runId, {
      stopped,
      before: async (node: GraphNode) => {
        if (node.view) {
          if (focusedByRun !== null && document.activeElement === focusedByRun) focusedByRun.blur();
          if (beforeScreen && !(await beforeScreen())) return;
          openTarget(node.view, node.entityId, context);
          await sleep(STEP_SETTLE_MS);
        }
        if (node.fieldId) {
          const field = document.getElementById(node.fieldId);
          if (!field) throw new Error(`Field unavailable: ${node.fieldId}`);
          field.focus();
          focusedByRun = field;
        }
      },
      update: (_id: string, status: RunStatus, r) => {
        if (status === "skipped") return;
        const { failed } = useWorkflowStatusStore.getState();
        setWorkflowStatus({ message: r.message, failed: failed || status === "failed" });
      },
      approve: (node) => operatorConfirm.ask(node.config?.approval?.prompt || `Approve ${node.label}?`),
      wait: (node) => {
        const key = node.config?.wait?.key || "Space";
        setWorkflowStatus({ message: withoutWaitMarker(node.config?.wait?.message ?? "") || `Press ${key} to continue` });
        return waitForKey(key, stopped);
      },
    });
    if (result.success) {
      localStorage.removeItem(runKey);
      setWorkflowStatus({ failed: false, message: `Completed ${chain.name}` });
    } else if (stopRequested) {
      failWorkflow(`Stopped ${chain.name}. Replay resumes safely.`);
    } else {
      const first = Object.values(result.results).find((r) => !r.success);
      failWorkflow(`Workflow failed. ${first ? first.message : "Check its configuration."}`);
    }
  } catch (e) {
    failWorkflow(errorForm(e));
  } finally {
    setWorkflowStatus({ running: false });
  }
}

// ---- starting --------------------------------------------------------------------------------------

/** Starts a chain: its graph when it has one, else its first step. */
export async function startChainRun(chain: ChainRecord): Promise<void> {
  if (useWorkflowStatusStore.getState().running) return;
  if (chain.graph) return runSavedGraph(chain);
  if (!Array.isArray(chain.steps) || chain.steps.length === 0) return;
  links().startChain(chain.id);
  await playStep(chain.steps[0]);
}

/** Starts the chain of that name, or adds this one (as an automatic chain unless it says otherwise) and
 *  starts it. */
export async function startChainByName(chain: NewChain): Promise<void> {
  const existing = links().links.find((l) => l.name === chain.name);
  const target = existing ?? links().addLink({ ...chain, source: chain.source ?? "auto" });
  await startChainRun(target);
}

// ---- the shared library ----------------------------------------------------------------------------

/** Replaces the shared chains in the list with the library's; a failure changes nothing. */
export async function refreshSharedChains(): Promise<void> {
  try {
    const shared = (await invoke("list_shared_chains")).map(fromSharedRow);
    links().replaceLinks([...links().links.filter((l) => l.scope !== "shared"), ...shared]);
  } catch (e) {
    console.debug("[CorvantiLink] shared chain refresh skipped:", e);
  }
}

export async function shareChain(chain: ChainRecord): Promise<void> {
  try {
    await invoke("save_shared_chain", { chain: toSharedWire(chain) });
  } catch {
    // Not shown: the refresh tells what the library holds.
  }
  await refreshSharedChains();
}

export async function unshareChain(chain: ChainRecord): Promise<void> {
  try {
    // A chain that was never shared has nothing to remove; the refresh still runs.
    if (chain.sharedId !== undefined) await invoke("delete_shared_chain", { id: chain.sharedId });
  } catch {
    // Not shown, as sharing.
  }
  await refreshSharedChains();
}

// ---- scheduled runs --------------------------------------------------------------------------------

export interface ScheduleFired {
  dispatched_at: string;
  schedule_id: string;
  chain_id: string;
  chain_source: string;
}

/** A linear chain that cannot run unattended: it clicks, focuses, branches or waits for someone. */
function needsOperator(chain: ChainRecord): boolean {
  return chain.steps.some((s) => s.type === "action" || s.fieldId || s.branches || isWaitStep(s));
}

/** Claims a fired schedule, runs its chain (or defers or refuses it) and reports the outcome. */
export async function handleScheduleFired(fired: ScheduleFired): Promise<void> {
  const id = fired.schedule_id;
  const dispatchedAt = fired.dispatched_at;
  const finish = async (status: ScheduledRunStatus) => {
    await invoke("finish_scheduled_run", { id, dispatchedAt, status });
    scheduleRunsChanged();
  };
  try {
    const claimed = await invoke("begin_scheduled_run", { id, dispatchedAt });
    if (claimed !== true) return;
    scheduleRunsChanged();
    let status: ScheduledRunStatus;
    try {
      status = await runScheduled(fired);
    } catch (e) {
      failWorkflow(`Scheduled workflow failed: ${errorForm(e)}`);
      status = "failed";
    }
    await finish(status);
  } catch (e) {
    failWorkflow(`Schedule result could not be recorded: ${errorForm(e)}`);
  }
}

export const SCREEN_POLL_MS = 250;
/** How many screen polls pass between two looks at whether the waiting run's schedule is still switched on. */
const SCHEDULE_CHECK_POLLS = 4;
let skipRequested = false;

/** Whether a scheduled run waits for the screen: the chain bar's status says so while it does. */
const scheduledWaiting = () => useWorkflowStatusStore.getState().waiting;

/** Skips the scheduled run that waits for the screen (the chain bar's "Skip run"). */
export function skipWaitingRun(): void {
  if (scheduledWaiting()) skipRequested = true;
}

/** Waits until nothing the user is doing on screen would be taken away, saying so in the chain bar
 *  meanwhile; false when `ended` says to give up first. The waiting line goes once the wait is over. */
async function untilScreenFree(chain: ChainRecord, ended: () => boolean | Promise<boolean>): Promise<boolean> {
  let reason = screenInUse();
  if (reason === null) return true;
  skipRequested = false;
  let shown = "";
  try {
    while (reason !== null) {
      const line = `Scheduled '${chain.name}' is waiting: ${reason} and it runs.`;
      const now = useWorkflowStatusStore.getState();
      // A graph run under way keeps its failed mark; a waiting line of its own is never red.
      if (line !== shown || now.message !== line) setWorkflowStatus({ waiting: true, message: line, ...(now.running ? {} : { failed: false }) });
      shown = line;
      await sleep(SCREEN_POLL_MS);
      if (await ended()) return false;
      reason = screenInUse();
    }
    return true;
  } finally {
    skipRequested = false;
    const now = useWorkflowStatusStore.getState();
    setWorkflowStatus(now.message === shown ? { waiting: false, message: "" } : { waiting: false });
  }
}

/** Whether the firing is still this schedule's current, claimed one and the schedule still switched on. */
async function firingStillWanted(fired: ScheduleFired): Promise<boolean> {
  const row = (await invoke("list_chain_schedules")).find((s) => s.id === fired.schedule_id);
  return row !== undefined && row.enabled && row.last_run_at === fired.dispatched_at && row.last_run_status === "running";
}

type Hold = "free" | "skipped" | "switched_off";

/** Before a scheduled run takes the screen: waits for the user to be done, unless the user skips the run
 *  or switches its schedule off meanwhile; a run that had to wait looks again at its schedule before it
 *  goes on. */
async function holdForUser(chain: ChainRecord, fired: ScheduleFired): Promise<Hold> {
  let outcome: Hold = "free";
  let polls = 0;
  const ended = async () => {
    if (skipRequested) outcome = "skipped";
    else if (++polls % SCHEDULE_CHECK_POLLS === 0 && !(await firingStillWanted(fired))) outcome = "switched_off";
    return outcome !== "free";
  };
  const waited = screenInUse() !== null;
  if (!(await untilScreenFree(chain, ended))) return outcome;
  if (waited && !(await firingStillWanted(fired))) return "switched_off";
  return "free";
}

/** Says why a scheduled run did not run and reports it skipped. */
function notRun(chain: ChainRecord, hold: Exclude<Hold, "free">): ScheduledRunStatus {
  links().stopChain();
  setWorkflowStatus({
    failed: false,
    message: hold === "skipped" ? `Skipped the scheduled run of '${chain.name}'.` : `Scheduled '${chain.name}' was switched off and did not run.`,
  });
  return "skipped";
}

const otherRunUnderWay = () => scheduledWaiting() || links().activeChainId !== null || graphRunInProgress();

async function runScheduled(fired: ScheduleFired): Promise<ScheduledRunStatus> {
  if (otherRunUnderWay()) return "deferred";
  const shared = fired.chain_source === "shared";
  const find = () => links().links.find((l) => (shared ? l.sharedId === fired.chain_id : l.id === fired.chain_id));
  let chain = find();
  if (!chain && shared) {
    await refreshSharedChains();
    chain = find();
  }
  if (!chain) return "failed";
  if (!chain.graph && needsOperator(chain)) {
    failWorkflow(`Scheduled '${chain.name}' needs supervised playback. Use graph actions for unattended business operations.`);
    return "needs_operator";
  }
  // A scheduled run never takes the screen from under the user: it waits for the dialog or form to be done.
  const first = await holdForUser(chain, fired);
  if (first !== "free") return notRun(chain, first);
  if (links().activeChainId !== null || graphRunInProgress()) return "deferred";
  if (chain.graph) {
    // Each node that opens a screen waits again; a stop ends the wait.
    await runSavedGraph(chain, () => untilScreenFree(chain, () => stopRequested));
    return useWorkflowStatusStore.getState().failed ? "failed" : "completed";
  }
  links().startChainHeadless(chain.id);
  for (const [i, step] of chain.steps.entries()) {
    if (i > 0) {
      const hold = await holdForUser(chain, fired);
      if (hold !== "free") return notRun(chain, hold);
    }
    if (!(await playStep(step))) return "failed";
  }
  links().finishChain();
  return "completed";
}

/** What the shell starts when it mounts: the listener of fired schedules and the first shared-library
 *  refresh. Answers the operation that ends the listener. */
export function startChainFeature(): () => void {
  let ended = false;
  let unlisten: (() => void) | null = null;
  void listen<ScheduleFired>("chain-schedule-fired", (e) => void handleScheduleFired(e.payload)).then((stop) => {
    if (ended) stop();
    else unlisten = stop;
  });
  void refreshSharedChains();
  return () => {
    ended = true;
    unlisten?.();
  };
}
