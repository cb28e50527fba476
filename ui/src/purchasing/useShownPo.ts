// The purchase order open on the purchasing screen. Only the order last asked for is shown: an answer that
// arrives for one that is no longer open is dropped, and so is its failure.
import { useCallback, useRef, useState } from "react";
import { errorText } from "../lib/bridge";
import type { NativePoDetail } from "./commands";
import { usePurchaseOrderStore } from "./purchaseOrderStore";

/** `report` takes the screen's error line: null when an order opens, the message when a read fails. */
export function useShownPo(report: (message: string | null) => void) {
  const [shown, setShown] = useState<NativePoDetail | null>(null);
  const shownId = useRef<string | null>(null);

  const open = async (id: string) => {
    shownId.current = id;
    try {
      const order = await usePurchaseOrderStore.getState().getPoDetail(id);
      if (shownId.current !== id) return;
      setShown(order);
      report(null);
    } catch (e) {
      if (shownId.current === id) report(errorText(e));
    }
  };

  /** Reads the open order again; it replaces the one shown. */
  const reread = useCallback(
    async (id: string) => {
      try {
        const order = await usePurchaseOrderStore.getState().getPoDetail(id);
        if (shownId.current === id) setShown(order);
      } catch (e) {
        if (shownId.current === id) report(errorText(e));
      }
    },
    [report],
  );

  /** Reads again whichever order is open, if one is. */
  const rereadShown = async () => {
    if (shownId.current) await reread(shownId.current);
  };

  const close = () => {
    shownId.current = null;
    setShown(null);
  };

  return { shown, open, reread, rereadShown, close };
}
