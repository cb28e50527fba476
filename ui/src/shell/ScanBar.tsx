// The part scan box in the header: a typed or scanned code is looked up among the parts, and the chosen
// part's view opens; a share payload opens its record, fills a form or, once confirmed, runs its chain.
// With AUTO on, scanner bursts typed anywhere outside a field are captured too.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { NewChain } from "../chains/types";
import { invoke } from "../lib/bridge";
import { useErpStore } from "../stores/erpStore";
import type { PartListItem } from "../master_data/commands";
import { startScanCapture, type ScanCapture } from "./scanCapture";
import { ScannedChainDialog } from "./ScannedChainDialog";
import { handleScannedPayload } from "./scannedPayload";
import "./scanBar.css";

/** Pause after typing in the box before the part search. */
export const SEARCH_DELAY_MS = 150;
/** Parts asked for per search. */
export const SCAN_LIST_SIZE = 25;

const AUTO_OFF_TIP = "Auto-scan OFF — click to enable global scanner capture.";
const AUTO_ON_TIP = "Auto-scan ON — captures scanner input globally. Click to disable.";

function BarcodeIcon() {
  return (
    <svg className="hv-scan__icon" width="16" height="16" viewBox="0 0 24 24" fill="currentColor" aria-hidden="true">
      {[
        [2, 2],
        [6, 1],
        [9, 2],
        [13, 1],
        [16, 2],
        [20, 2],
      ].map(([x, w]) => (
        <rect key={x} x={x} y={4} width={w} height={16} />
      ))}
    </svg>
  );
}

export function ScanBar() {
  const [input, setInput] = useState("");
  const [parts, setParts] = useState<PartListItem[]>([]);
  const [listOpen, setListOpen] = useState(false);
  const [at, setAt] = useState(0);
  const [auto, setAuto] = useState(false);
  const [scannedChain, setScannedChain] = useState<NewChain | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const searchTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const capture = useRef<ScanCapture | null>(null);
  // Only the newest search's reply is shown; `listedFor` is the code the shown list answers.
  const searchSeq = useRef(0);
  const listedFor = useRef("");

  const cancelSearch = () => {
    if (searchTimer.current !== null) clearTimeout(searchTimer.current);
    searchTimer.current = null;
  };

  const search = async (raw: string) => {
    const seq = ++searchSeq.current;
    const code = raw.trim();
    if (code === "") {
      setParts([]);
      setListOpen(false);
      return;
    }
    try {
      const found = await invoke("list_parts", { search: code, includeInactive: false, limit: SCAN_LIST_SIZE });
      if (seq !== searchSeq.current) return;
      listedFor.current = code;
      setParts(found);
      setAt(0);
      setListOpen(true);
    } catch {
      if (seq === searchSeq.current) setParts([]);
    }
  };

  const submit = (raw: string, captured: boolean) => {
    const code = raw.trim();
    if (code === "") return;
    cancelSearch();
    if (handleScannedPayload(code, setScannedChain)) {
      searchSeq.current++;
      setInput("");
      setListOpen(false);
      return;
    }
    void search(code);
    if (captured) setInput(code);
  };
  const submitRef = useRef(submit);
  submitRef.current = submit;

  const openPart = (part: PartListItem) => {
    useErpStore.getState().navigateToEntity("parts", part.id);
    cancelSearch();
    searchSeq.current++;
    setInput("");
    setParts([]);
    setListOpen(false);
    capture.current?.reset();
    field.current?.blur();
  };

  const onChange = (value: string) => {
    setInput(value);
    cancelSearch();
    if (value.trim() === "") {
      searchSeq.current++;
      setParts([]);
      setListOpen(false);
      return;
    }
    searchTimer.current = setTimeout(() => {
      searchTimer.current = null;
      void search(value);
    }, SEARCH_DELAY_MS);
  };

  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      // A list left from an earlier code is not what Enter opens: a code scanned into the box before its
      // search has answered is searched.
      const part = listOpen && listedFor.current === input.trim() ? parts[at] : undefined;
      if (part) openPart(part);
      else submit(input, false);
    } else if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      if (!listOpen) return;
      e.preventDefault();
      setAt((i) => (e.key === "ArrowDown" ? Math.min(i + 1, parts.length - 1) : Math.max(i - 1, 0)));
    } else if (e.key === "Escape") {
      setListOpen(false);
      field.current?.blur();
    }
  };

  useEffect(() => {
    if (!auto) return;
    const started = startScanCapture(
      () => field.current,
      (code) => submitRef.current(code, true),
    );
    capture.current = started;
    return () => {
      started.stop();
      capture.current = null;
    };
  }, [auto]);

  // A press of the mouse outside the box closes the list.
  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      if (box.current && e.target instanceof Node && !box.current.contains(e.target)) setListOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, []);

  useEffect(() => cancelSearch, []);

  const shownAt = Math.min(at, Math.max(0, parts.length - 1));
  return (
    <div className="hv-scan" ref={box} data-qa="new" data-qa-label="ScanBar" data-auto={auto ? "on" : "off"}>
      <button type="button" className="hv-scan__auto" aria-pressed={auto} title={auto ? AUTO_ON_TIP : AUTO_OFF_TIP} onClick={() => setAuto((on) => !on)}>
        AUTO
      </button>
      <div className="hv-scan__field">
        <BarcodeIcon />
        <input
          ref={field}
          className="hv-scan__input"
          aria-label="Scan barcode"
          placeholder={auto ? "Auto-scanning..." : "Scan barcode..."}
          value={input}
          onChange={(e) => onChange(e.target.value)}
          onKeyDown={onKey}
          autoComplete="off"
          spellCheck={false}
          role="combobox"
          aria-expanded={listOpen && parts.length > 0}
          aria-controls="hv-scan-list"
        />
        {listOpen && parts.length > 0 && (
          <div className="hv-scan__panel" data-testid="scan-matches">
            <div className="hv-scan__heading">{`${parts.length} match${parts.length === 1 ? "" : "es"}`}</div>
            <ul className="hv-scan__list" id="hv-scan-list" role="listbox" aria-label="Matching parts">
              {parts.map((p, i) => (
                <li
                  key={p.id}
                  role="option"
                  aria-selected={i === shownAt}
                  className="hv-scan__part"
                  onMouseEnter={() => setAt(i)}
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={() => openPart(p)}
                >
                  <span className="hv-scan__text">
                    <span className="hv-scan__number mono">{p.part_number}</span>
                    {p.description && <span className="hv-scan__desc">{p.description}</span>}
                  </span>
                  {p.barcode && <span className="hv-scan__barcode mono">{p.barcode}</span>}
                </li>
              ))}
            </ul>
          </div>
        )}
        {listOpen && parts.length === 0 && input.trim() !== "" && (
          <div className="hv-scan__panel hv-scan__none" role="status">
            No parts found
          </div>
        )}
      </div>
      {scannedChain && <ScannedChainDialog chain={scannedChain} onClose={() => setScannedChain(null)} />}
    </div>
  );
}
