import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useErpStore } from "../stores/erpStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { FALLBACK_ANSWER } from "./assistant";
import { GlobalSearchBox, QUESTION_PLACEHOLDER, SEARCH_PLACEHOLDER } from "./GlobalSearchBox";

vi.setConfig({ testTimeout: 20_000 });

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend();
  useErpStore.setState({ currentView: "dashboard", selectedEntityId: null });
});
afterEach(() => backend.uninstall());

const HITS = [
  { id: "c1", entity_type: "customers", title: "Acme Tools", subtitle: "C-1001", badge: null },
  { id: "s2", entity_type: "sales_orders", title: "SO-1002", subtitle: "", badge: "draft" },
  { id: "s1", entity_type: "sales_orders", title: "SO-1001", subtitle: "Acme Tools", badge: "shipped" },
  { id: "x", entity_type: "widgets", title: "W-1", subtitle: null },
];

const input = () => screen.getByRole("combobox") as HTMLInputElement;
const type = (text: string) => fireEvent.change(input(), { target: { value: text } });
const searches = () => backend.calls.filter((c) => c.cmd === "global_search").map((c) => c.args);
const texts = (selector: string) => [...document.querySelectorAll(selector)].map((e) => e.textContent);

describe("the header search box", () => {
  it("searches from the second character after the pause and shows the hits grouped by kind", async () => {
    backend.on("global_search", HITS);
    render(<GlobalSearchBox />);
    expect(input().placeholder).toBe(SEARCH_PLACEHOLDER);

    type("a");
    await new Promise((r) => setTimeout(r, 250));
    expect(searches()).toEqual([]);

    type("ac");
    type("ac ");
    // Until the hits arrive, the empty line shows.
    expect(screen.getByTestId("search-empty").textContent).toBe('No results for "ac" — try ?ac to ask the assistant');
    await waitFor(() => expect(texts(".hv-gsearch__heading")).toHaveLength(3));
    expect(searches()).toEqual([{ query: "ac ", limit: 30 }]); // once, with the text as typed
    expect(texts(".hv-gsearch__heading")).toEqual(["Customer (1)", "Sales Order (2)", "widgets (1)"]);
    expect(texts(".hv-gsearch__title")).toEqual(["Acme Tools", "SO-1002", "SO-1001", "W-1"]);
    expect(texts(".hv-gsearch__subtitle")).toEqual(["C-1001", "Acme Tools"]);
    expect(texts(".hv-gsearch__badge")).toEqual(["draft", "shipped"]);
    expect(screen.queryByTestId("search-empty")).toBeNull();

    // The first hit is selected; arrows move without wrapping; Enter opens the selected record.
    const selected = () => document.querySelector('[aria-selected="true"] .hv-gsearch__title')?.textContent;
    expect(selected()).toBe("Acme Tools");
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    expect(selected()).toBe("Acme Tools");
    fireEvent.keyDown(input(), { key: "ArrowDown" });
    fireEvent.keyDown(input(), { key: "ArrowDown" });
    expect(selected()).toBe("SO-1001");
    fireEvent.keyDown(input(), { key: "Enter" });
    expect(useErpStore.getState()).toMatchObject({ currentView: "sales_orders", selectedEntityId: "s1" });
    expect(input().value).toBe("");
    expect(document.querySelector(".hv-gsearch__panel")).toBeNull();
  });

  it("opens a clicked hit, closes on Escape and on a press outside, and reopens on focus", async () => {
    backend.on("global_search", HITS);
    render(
      <div>
        <GlobalSearchBox />
        <p>elsewhere</p>
      </div>,
    );
    type("acme");
    await waitFor(() => expect(texts(".hv-gsearch__title")).toHaveLength(4));
    fireEvent.keyDown(input(), { key: "Escape" });
    expect(document.querySelector(".hv-gsearch__panel")).toBeNull();
    fireEvent.focus(input());
    expect(texts(".hv-gsearch__title")).toHaveLength(4);
    fireEvent.mouseDown(screen.getByText("elsewhere"));
    expect(document.querySelector(".hv-gsearch__panel")).toBeNull();
    fireEvent.focus(input());
    fireEvent.click(screen.getByText("Acme Tools", { selector: ".hv-gsearch__title" }));
    expect(useErpStore.getState()).toMatchObject({ currentView: "customers", selectedEntityId: "c1" });
  });

  it("shows the empty line when a search fails, and its link turns the text into a question", async () => {
    backend.on("global_search", refuse("no such table: customers"));
    render(<GlobalSearchBox />);
    type("zz top");
    await waitFor(() => expect(searches()).toHaveLength(1));
    await act(async () => undefined);
    expect(screen.getByTestId("search-empty").textContent).toBe('No results for "zz top" — try ?zz top to ask the assistant');
    fireEvent.click(screen.getByRole("button", { name: "?zz top" }));
    expect(input().value).toBe("?zz top");
    expect(input().placeholder).toBe(QUESTION_PLACEHOLDER);
  });
});

describe("the question mode", () => {
  it.each([
    // A pattern word may sit inside a longer word; the first matching pattern wins.
    ["?where is the stock", "Parts page — quantity on hand for every part. The reports page has the inventory valuation.", ["Go to Part"]],
    ["?ship to customer", "Sales Orders page — open an order, click Ship Order and enter the carrier and tracking number.", ["Go to Sales Order", "Play: New Sales Order Flow"]],
    ["?groups", "Sales Orders page — open an order, click Ship Order and enter the carrier and tracking number.", ["Go to Sales Order", "Play: New Sales Order Flow"]],
    // A view without a group heading shows its id.
    ["?pay a vendor", "Vendor Bills page for accounts payable. AP aging is on the reports page.", ["Go to Vendor Bills", "Play: Vendor Bill Payment"]],
  ])("answers %s from its pattern without asking the model", async (question, answer, buttons) => {
    render(<GlobalSearchBox />);
    type(question);
    await waitFor(() => expect(document.querySelector(".hv-gsearch__reply")?.textContent).toBe(answer));
    expect(texts(".hv-gsearch__actions button")).toEqual(buttons);
    expect(screen.queryByText("via local AI")).toBeNull();
    expect(backend.names()).toEqual([]);
  });

  it("says nothing to a question under three characters", async () => {
    render(<GlobalSearchBox />);
    type("?in");
    await new Promise((r) => setTimeout(r, 650));
    expect(screen.queryByTestId("search-answer")).toBeNull();
    expect(backend.names()).toEqual([]);
  });

  it("asks the local model when no pattern fits, and falls back when it has no answer", async () => {
    let reply: string | null = null;
    const first = deferred<null>();
    backend.on("ask_local_model", () => (reply === null ? first.promise : reply));
    render(<GlobalSearchBox />);
    type("?how many widgets");
    expect(await screen.findByText("Thinking...")).toBeTruthy();
    first.resolve(null);
    await waitFor(() => expect(document.querySelector(".hv-gsearch__reply")?.textContent).toBe(FALLBACK_ANSWER));
    expect(backend.calls).toEqual([{ cmd: "ask_local_model", args: { question: "how many widgets" } }]);
    expect(texts(".hv-gsearch__actions button")).toEqual([]);

    // "vendor" comes before "vendor bill" in the keyword order.
    reply = "Open the Vendor Bills page and pick the bill.";
    type("?how many widgets ");
    await waitFor(() => expect(document.querySelector(".hv-gsearch__reply")?.textContent).toBe(reply));
    expect(texts(".hv-gsearch__actions button")).toEqual(["Go to Vendor"]);
    expect(screen.getByText("via local AI")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Go to Vendor" }));
    expect(useErpStore.getState().currentView).toBe("vendors");
    expect(input().value).toBe("");
  });

  it("plays a suggested chain by opening the chain page", async () => {
    render(<GlobalSearchBox />);
    type("?overdue invoices");
    const play = await screen.findByRole("button", { name: "Play: AR Collection Check" });
    fireEvent.click(play);
    expect(useErpStore.getState().currentView).toBe("corvanti_link");
  });
});
