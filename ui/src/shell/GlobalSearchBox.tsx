// The header's search box: typed text finds customers, vendors, parts, sales orders, invoices and purchase
// orders through the back end's global search and opens the chosen record; text that begins with "?" is a
// question for the assistant (shell/assistant.ts). Ctrl+K (or Cmd+K) and "/" reach it from anywhere
// (the shell's key handler calls `focusGlobalSearch`).
import { useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { invoke } from "../lib/bridge";
import type { SearchHit } from "../ledger/commands";
import { useErpStore } from "../stores/erpStore";
import type { AssistantAnswer } from "./assistant";
import { ActionIcon } from "../kit/icons";
import { isViewId, viewTitle } from "../lib/views";
import "./globalSearch.css";

// Group headings and colours by the hit's type; another type shows its own name in the muted colour.
export const SEARCH_GROUPS: Readonly<Record<string, { heading: string; color: string }>> = {
  customers: { heading: "Customer", color: "var(--hv-c-accent-text)" },
  vendors: { heading: "Vendor", color: "var(--hv-c-accent-text)" },
  parts: { heading: "Part", color: "var(--hv-c-ok-text)" },
  sales_orders: { heading: "Sales Order", color: "var(--hv-c-accent-text)" },
  invoices: { heading: "Invoice", color: "var(--hv-c-warn-text)" },
  purchasing: { heading: "Purchase Order", color: "var(--hv-c-err-text)" },
};

export const SEARCH_PLACEHOLDER = "Search or type ? to ask    Ctrl+K";
export const QUESTION_PLACEHOLDER = "Ask anything... where do I find overdue invoices?";
const SEARCH_DELAY_MS = 150;
const QUESTION_DELAY_MS = 500;

const searchInput = () => document.querySelector<HTMLInputElement>("[data-global-search] input");

/** Whether the header shows the search box. */
export function globalSearchShown(): boolean {
  return searchInput() !== null;
}

/** Puts the focus in the header's search box (Ctrl+K and "/"). */
export function focusGlobalSearch(): boolean {
  const input = searchInput();
  if (!input) return false;
  input.focus();
  input.select();
  return true;
}

/** The hits in groups, the groups in the order in which their first hit came. */
function groupHits(hits: SearchHit[]): { type: string; hits: { hit: SearchHit; index: number }[] }[] {
  const groups: { type: string; hits: { hit: SearchHit; index: number }[] }[] = [];
  hits.forEach((hit, index) => {
    let group = groups.find((g) => g.type === hit.entity_type);
    if (!group) {
      group = { type: hit.entity_type, hits: [] };
      groups.push(group);
    }
    group.hits.push({ hit, index });
  });
  return groups;
}

export function GlobalSearchBox() {
  const [text, setText] = useState("");
  const [hits, setHits] = useState<SearchHit[]>([]);
  const [selected, setSelected] = useState(0);
  const [open, setOpen] = useState(false);
  const [answer, setAnswer] = useState<AssistantAnswer | null>(null);
  const [pending, setPending] = useState(false);
  const boxRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => () => clearTimeout(timer.current), []);

  // A press of the mouse outside the box closes it.
  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (boxRef.current && e.target instanceof Node && !boxRef.current.contains(e.target)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  const questionMode = text.startsWith("?");

  const search = async (value: string) => {
    setAnswer(null);
    if (value.trim().length < 2) {
      setHits([]);
      return;
    }
    try {
      setHits(await invoke("global_search", { query: value, limit: 30 }));
    } catch {
      setHits([]);
    }
    setSelected(0);
  };

  const ask = async (value: string) => {
    const question = value.slice(1).trim();
    if (question.length < 3) {
      setAnswer(null);
      return;
    }
    setPending(true);
    // The assistant's rules are loaded with its first question.
    const { askAssistant } = await import("./assistant");
    const reply = await askAssistant(question);
    setAnswer(reply);
    setPending(false);
    setHits([]);
  };

  const change = (value: string) => {
    setText(value);
    setOpen(true);
    clearTimeout(timer.current);
    const question = value.startsWith("?");
    timer.current = setTimeout(() => void (question ? ask(value) : search(value)), question ? QUESTION_DELAY_MS : SEARCH_DELAY_MS);
  };

  const finish = () => {
    clearTimeout(timer.current);
    setOpen(false);
    setText("");
    setHits([]);
    setAnswer(null);
    setPending(false);
  };

  const choose = (hit: SearchHit) => {
    const nav = useErpStore.getState();
    if (isViewId(hit.entity_type)) nav.navigateToEntity(hit.entity_type, hit.id);
    finish();
  };

  const goTo = (view: string) => {
    if (isViewId(view)) useErpStore.getState().setView(view);
    finish();
  };

  const onKeyDown = (e: ReactKeyboardEvent<HTMLInputElement>) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setSelected((s) => Math.min(s + 1, Math.max(hits.length - 1, 0)));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setSelected((s) => Math.max(s - 1, 0));
    } else if (e.key === "Enter") {
      const hit = hits[selected];
      if (open && hit && !questionMode) {
        e.preventDefault();
        choose(hit);
      }
    } else if (e.key === "Escape") {
      e.preventDefault();
      setOpen(false);
      inputRef.current?.blur();
    }
  };

  const trimmed = text.trim();
  const showHits = open && !questionMode && hits.length > 0;
  const showEmpty = open && !questionMode && trimmed.length >= 2 && hits.length === 0;
  const showAnswer = open && questionMode && (pending || answer !== null);
  const actionView = answer?.action?.view;

  return (
    <div className="hv-gsearch" ref={boxRef} data-global-search>
      <div className="hv-gsearch__field">
        <span className="hv-gsearch__icon" aria-hidden="true">
          <ActionIcon name="search" size={14} />
        </span>
        <input
          ref={inputRef}
          type="text"
          className="hv-gsearch__input"
          aria-label="Search"
          role="combobox"
          aria-expanded={showHits}
          aria-controls="hv-gsearch-list"
          autoComplete="off"
          spellCheck={false}
          placeholder={questionMode ? QUESTION_PLACEHOLDER : SEARCH_PLACEHOLDER}
          value={text}
          onChange={(e) => change(e.target.value)}
          onFocus={() => {
            if (text.trim().length >= 2) setOpen(true);
          }}
          onKeyDown={onKeyDown}
        />
      </div>
      {showHits && (
        <div className="hv-gsearch__panel hv-gsearch__list" id="hv-gsearch-list" role="listbox" aria-label="Search results">
          {groupHits(hits).map((group) => {
            const known = SEARCH_GROUPS[group.type];
            return (
              <div key={group.type} role="group" aria-label={known?.heading ?? group.type}>
                <div className="hv-gsearch__heading" style={{ color: known?.color ?? "var(--hv-c-muted-text)" }}>
                  {known?.heading ?? group.type} ({group.hits.length})
                </div>
                {group.hits.map(({ hit, index }) => (
                  <div
                    key={`${hit.entity_type}:${hit.id}`}
                    role="option"
                    aria-selected={index === selected}
                    className="hv-gsearch__hit"
                    onMouseEnter={() => setSelected(index)}
                    onMouseDown={(e) => e.preventDefault()}
                    onClick={() => choose(hit)}
                  >
                    <div className="hv-gsearch__text">
                      <div className="hv-gsearch__title">{hit.title}</div>
                      {hit.subtitle ? <div className="hv-gsearch__subtitle">{hit.subtitle}</div> : null}
                    </div>
                    {hit.badge ? <span className="hv-gsearch__badge">{hit.badge}</span> : null}
                  </div>
                ))}
              </div>
            );
          })}
        </div>
      )}
      {showEmpty && (
        <div className="hv-gsearch__panel hv-gsearch__empty" data-testid="search-empty">
          No results for "{trimmed}" — try{" "}
          <button type="button" className="hv-gsearch__link" onClick={() => { change(`?${trimmed}`); inputRef.current?.focus(); }}>
            ?{trimmed}
          </button>{" "}
          to ask the assistant
        </div>
      )}
      {showAnswer && (
        <div className="hv-gsearch__panel hv-gsearch__answer" data-testid="search-answer" aria-live="polite">
          {pending || !answer ? (
            <div className="hv-gsearch__thinking">Thinking...</div>
          ) : (
            <>
              <div className="hv-gsearch__reply">{answer.answer}</div>
              {(actionView || answer.suggestChain) && (
                <div className="hv-gsearch__actions">
                  {actionView && (
                    <button type="button" className="btn" onClick={() => goTo(actionView)}>
                      Go to {SEARCH_GROUPS[actionView]?.heading ?? (viewTitle(actionView) || actionView)}
                    </button>
                  )}
                  {answer.suggestChain && (
                    <button type="button" className="btn" onClick={() => goTo("corvanti_link")}>
                      Play: {answer.suggestChain}
                    </button>
                  )}
                </div>
              )}
              {answer.source === "ollama" && <div className="hv-gsearch__via">via local AI</div>}
            </>
          )}
        </div>
      )}
    </div>
  );
}
