// The search box's question mode: a fixed list of where-do-I-find answers, tried in order, and the local
// language model (asked through the back end) when none fits.
import { invoke } from "../lib/bridge";

export interface AssistantAnswer {
  answer: string;
  action?: { view: string };
  suggestChain?: string;
  source: "pattern" | "ollama" | "none";
}

interface AskPattern {
  pattern: RegExp;
  answer: string;
  view?: string;
  chain?: string;
}

// Matched case-insensitively anywhere in the question; the first match answers.
export const ASK_PATTERNS: readonly AskPattern[] = [
  {
    pattern: /overdue|past due|unpaid|outstanding|ar aging|accounts receivable/i,
    answer: "Invoices page — filter by overdue. The dashboard also shows AR aging.",
    view: "invoices",
    chain: "AR Collection Check",
  },
  {
    pattern: /receive|receiving|dock|incoming/i,
    answer: "Purchasing page — select a PO and click Receive. Inventory updates by itself.",
    view: "purchasing",
    chain: "PO Receive & Stock",
  },
  {
    pattern: /ship|shipping|tracking|carrier|fedex|ups/i,
    answer: "Sales Orders page — open an order, click Ship Order and enter the carrier and tracking number.",
    view: "sales_orders",
    chain: "New Sales Order Flow",
  },
  {
    pattern: /create.*(order|so)|new.*(order|so)|enter.*(order|so)/i,
    answer: "Sales Orders page — click + New Order, choose the customer and add the line items.",
    view: "sales_orders",
    chain: "New Sales Order Flow",
  },
  {
    pattern: /create.*po|new.*po|buy.*part|purchase.*order|reorder/i,
    answer: "Purchasing page — click + New PO, choose the vendor and add the parts.",
    view: "purchasing",
  },
  {
    pattern: /invoice|billing|generate.*invoice/i,
    answer: "Invoices page for existing invoices. A new one comes from a sales order's Generate Invoice.",
    view: "invoices",
  },
  {
    pattern: /pay.*invoice|record.*payment|payment/i,
    answer: "Invoices page — click an invoice, then Record Payment.",
    view: "invoices",
    chain: "AR Collection Check",
  },
  {
    pattern: /vendor.*bill|accounts.*payable|ap\b|pay.*vendor|bill.*payment/i,
    answer: "Vendor Bills page for accounts payable. AP aging is on the reports page.",
    view: "vendor_bills",
    chain: "Vendor Bill Payment",
  },
  {
    pattern: /production.*board|floor|station|wire|cable|term|insp|assembly/i,
    answer: "Board page — live order counts per station.",
    view: "board",
    chain: "Production Board Review",
  },
  {
    pattern: /notes|comment|annotation/i,
    answer: "Notes page — searchable and filtered by record type. Notes also show on each detail view.",
    view: "notes",
  },
  {
    pattern: /attach|drawing|dwg|file|upload|document/i,
    answer: "Any customer, vendor, sales order, invoice or PO detail has an attachments panel for DWG, PDF and image files.",
  },
  {
    pattern: /inventory|qoh|stock|on.hand|low.stock/i,
    answer: "Parts page — quantity on hand for every part. The reports page has the inventory valuation.",
    view: "parts",
  },
  {
    pattern: /bom|bill.*material/i,
    answer: "BOMs page — bills of materials with their components and cost roll-up.",
    view: "boms",
  },
  {
    pattern: /work.*order|manufacturing|wo\b/i,
    answer: "Work Orders page — create one from a BOM, then start and complete it to issue components and receive the output.",
    view: "work_orders",
  },
  {
    pattern: /customer|who.*order|account/i,
    answer: "Customers page — each customer's orders, invoices, contacts and notes.",
    view: "customers",
    chain: "Customer Lookup",
  },
  {
    pattern: /vendor|supplier/i,
    answer: "Vendors page — vendors with their contacts and details.",
    view: "vendors",
  },
  {
    pattern: /report|dashboard|kpi|summary|aging/i,
    answer: "Dashboard for the key figures and aging. The reports page has the detailed reports.",
    view: "dashboard",
  },
  {
    pattern: /accounting|general.*ledger|journal|trial.*balance|chart.*account/i,
    answer: "Accounting page — chart of accounts, journal entries, trial balance, income statement and balance sheet.",
    view: "accounting",
  },
  {
    pattern: /corvanti|workflow|chain|automat/i,
    answer: "Corvanti Link page — saved step-by-step chains and the graph editor for custom workflows.",
    view: "corvanti_link",
  },
  {
    pattern: /how do i|where.*(is|are|can|do)|find|look.*up|search.*for/i,
    answer: "Use the search bar (Ctrl+K) to find any customer, part, order, invoice or vendor by name or number, or ask more specifically.",
  },
];

export const FALLBACK_ANSWER = "I'm not sure where that is. Try searching with Ctrl+K, or browse the sidebar navigation.";

// The view a model's answer points to: the first keyword, in this order, that the answer names.
const ANSWER_VIEWS: readonly [string, string][] = [
  ["sales order", "sales_orders"],
  ["invoice", "invoices"],
  ["customer", "customers"],
  ["vendor", "vendors"],
  ["part", "parts"],
  ["purchasing", "purchasing"],
  ["purchase order", "purchasing"],
  ["vendor bill", "vendor_bills"],
  ["board", "board"],
  ["production", "board"],
  ["accounting", "accounting"],
  ["report", "reports"],
  ["dashboard", "dashboard"],
  ["note", "notes"],
  ["bom", "boms"],
  ["work order", "work_orders"],
  ["corvanti", "corvanti_link"],
];

export function answerView(answer: string): string | undefined {
  const lower = answer.toLowerCase();
  return ANSWER_VIEWS.find(([keyword]) => lower.includes(keyword))?.[1];
}

/** The canned answer of the first pattern the question matches, or none. */
export function patternAnswer(question: string): AssistantAnswer | undefined {
  const hit = ASK_PATTERNS.find((p) => p.pattern.test(question));
  if (!hit) return undefined;
  return {
    answer: hit.answer,
    ...(hit.view ? { action: { view: hit.view } } : {}),
    ...(hit.chain ? { suggestChain: hit.chain } : {}),
    source: "pattern",
  };
}

/** The model's answer, or none when no model runs or it has nothing to say. */
export async function askLocalModel(question: string): Promise<AssistantAnswer | undefined> {
  try {
    const answer = await invoke("ask_local_model", { question });
    if (answer === null || !answer.trim()) return undefined;
    const view = answerView(answer);
    return { answer, ...(view ? { action: { view } } : {}), source: "ollama" };
  } catch {
    return undefined;
  }
}

export async function askAssistant(question: string): Promise<AssistantAnswer> {
  if (!question) return { answer: "", source: "none" };
  return patternAnswer(question) ?? (await askLocalModel(question)) ?? { answer: FALLBACK_ANSWER, source: "none" };
}
