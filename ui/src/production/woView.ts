// What the work orders screen shows of its records: status words and badge colours, the inputs it sends.
import type { CSSProperties } from "react";
import { utcToday } from "../lib/clock";
import type { AddWorkOrderOperationInput, CreateWorkOrderInput } from "./commands";

const BADGES: Record<string, CSSProperties> = {
  draft: { background: "rgba(107, 114, 128, 0.15)", color: "var(--hv-c-muted-text)" },
  pending: { background: "rgba(107, 114, 128, 0.15)", color: "var(--hv-c-muted-text)" },
  in_progress: { background: "rgba(59, 130, 246, 0.15)", color: "var(--hv-c-accent-text)" },
  complete: { background: "rgba(34, 197, 94, 0.15)", color: "var(--hv-c-ok-text)" },
  cancelled: { background: "rgba(239, 68, 68, 0.15)", color: "var(--hv-c-err-text)" },
};

/** Quantities closer than this are the same: a shortfall below it is rounding, not a missing part. */
export const QTY_TOLERANCE = 0.000001;

export function badgeStyle(status: unknown): CSSProperties {
  return (typeof status === "string" && BADGES[status]) || { color: "var(--hv-c-muted-text)" };
}

/** The stored status with its underscores as spaces ("in_progress" reads "in progress"). */
export function statusWords(status: unknown): string {
  return typeof status === "string" ? status.replace(/_/g, " ") : "";
}

export const STATUS_OPTIONS: [string, string][] = [
  ["", "All Statuses"],
  ["draft", "Draft"],
  ["in_progress", "In Progress"],
  ["complete", "Complete"],
  ["cancelled", "Cancelled"],
];


/** A due date earlier than today (compared as date texts); today itself is not overdue. */
export function isOverdue(dueDate: unknown, today: string = utcToday()): boolean {
  return typeof dueDate === "string" && dueDate !== "" && dueDate.slice(0, 10) < today;
}

export interface NewWorkOrderForm {
  bomId: string;
  qty: string;
  notes: string;
}

export const emptyNewWorkOrder = (): NewWorkOrderForm => ({ bomId: "", qty: "1", notes: "" });

/** The `input` of create_work_order, or null while the BOM or the quantity is missing. */
export function createWorkOrderInput(form: NewWorkOrderForm): CreateWorkOrderInput | null {
  if (form.bomId === "" || form.qty.trim() === "") return null;
  const input: CreateWorkOrderInput = { bom_id: form.bomId, qty_to_produce: Number(form.qty) };
  if (form.notes !== "") input.notes = form.notes;
  return input;
}

export interface AddOperationForm {
  name: string;
  workCenter: string;
  estHours: string;
  rate: string;
}

export const emptyOperationForm = (): AddOperationForm => ({ name: "", workCenter: "", estHours: "", rate: "" });

/** The `input` of add_wo_operation; empty boxes are left out. Null while the name is empty. */
export function addOperationInput(woId: string, form: AddOperationForm): AddWorkOrderOperationInput | null {
  if (form.name === "") return null;
  const input: AddWorkOrderOperationInput = { wo_id: woId, operation_name: form.name };
  if (form.workCenter !== "") input.work_center = form.workCenter;
  if (form.estHours !== "") input.estimated_hours = parseFloat(form.estHours);
  if (form.rate !== "") input.labor_rate = parseFloat(form.rate);
  return input;
}

/** The hours typed into a prompt; 0 when they are not a number. */
export function hoursOf(text: string): number {
  const n = parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

const NUMBER = new Intl.NumberFormat("en-US", { maximumFractionDigits: 6 });

/** A quantity in the en-US number format; a missing one as 0. */
export function formatNumber(value: unknown): string {
  return NUMBER.format(typeof value === "number" && Number.isFinite(value) ? value : 0);
}
