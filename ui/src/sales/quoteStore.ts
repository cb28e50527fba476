// The quote list with its search and the open quote's detail. The quotes screen writes them through the
// record kit; opening one shows the quotes view and hands its id and number to a running chain. A create,
// an update or a conversion to a sales order loads the list again; an update or conversion reopens the
// quote when it is the open one.
import { create } from "zustand";
import { invoke } from "../lib/bridge";
import type { CreateQuote, QuoteDetail, QuoteSummary, UpdateQuote } from "./commands";
import { recordKit, type ListMembers } from "../records/storePatterns";

export interface QuoteState extends ListMembers {
  quotes: QuoteSummary[];
  selectedQuote: QuoteDetail | null;
  setSearch(search: string): void;
  fetchQuotes(): Promise<void>;
  selectQuote(id: string | null): Promise<void>;
  createQuote(input: CreateQuote): Promise<string | undefined>;
  updateQuote(input: UpdateQuote): Promise<void>;
  /** Resolves to the new sales order's id. */
  convertToOrder(quoteId: string): Promise<string | undefined>;
}

export const useQuoteStore = create<QuoteState>()((set, get) => {
  const kit = recordKit<QuoteState, QuoteDetail>(set, get, {
    listCommand: "list_quotes",
    listKey: "quotes",
    selectedKey: "selectedQuote",
    detailCommand: "get_quote_detail",
    view: "quotes",
    context: (q) => ({ quote_id: q.id, quote_number: q.quote_number }),
  });
  return {
    quotes: [],
    selectedQuote: null,
    search: "",
    loading: false,
    error: null,
    setSearch: (search) => set({ search }),
    fetchQuotes: kit.load,
    selectQuote: kit.open,
    createQuote: async (input) => {
      const answer = await kit.create("create_quote", input, (a) => ({ quote_id: a.id, quote_number: a.quote_number }));
      return answer?.id;
    },
    updateQuote: (input) => kit.change("update_quote", input, (id) => get().selectQuote(id)),
    convertToOrder: async (quoteId) => {
      const answer = await invoke("convert_quote_to_order", { quoteId });
      await kit.load();
      if (kit.selectedId() === quoteId) await get().selectQuote(quoteId);
      return answer?.id;
    },
  };
});
