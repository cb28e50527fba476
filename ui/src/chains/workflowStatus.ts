// The one line of chain progress the chain bar shows: whether a run is under way, its message, and
// whether something failed.
import { create } from "zustand";

export interface WorkflowStatus {
  running: boolean;
  message: string;
  failed: boolean;
  /** A scheduled run waits for the user to be done with the screen; the bar offers to skip it. */
  waiting: boolean;
  setStatus(status: StatusChange): void;
  /** Clears the message (the bar's "Dismiss"). */
  dismiss(): void;
}

/** The members a status change may set. */
type StatusChange = Partial<Pick<WorkflowStatus, "running" | "message" | "failed" | "waiting">>;

export const useWorkflowStatusStore = create<WorkflowStatus>()((set) => ({
  running: false,
  message: "",
  failed: false,
  waiting: false,
  setStatus: (status) => set(status),
  dismiss: () => set({ message: "", failed: false }),
}));

export const setWorkflowStatus = (status: StatusChange) =>
  useWorkflowStatusStore.getState().setStatus(status);

/** Marks the status failed with a message. */
export const failWorkflow = (message: string) => setWorkflowStatus({ failed: true, message });
