// Note counts beside the rows of a record list: fetched once when the list opens (not after each note
// change); until they arrive, and after a failed call, there are none.
import { useEffect, useState } from "react";
import { invoke } from "../lib/bridge";
import type { NoteCounts } from "../system/commands";
import "./panels.css";

export type { NoteCounts } from "../system/commands";

export function useNoteCounts(entityType: string): NoteCounts {
  const [counts, setCounts] = useState<NoteCounts>({});
  useEffect(() => {
    let current = true;
    invoke("get_note_counts", { entityType }).then(
      (answer) => current && setCounts(answer),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [entityType]);
  return counts;
}

/**
 * The count of one record's notes, shown only when it is above 0: a blue pill, or (for sales orders) a
 * bordered mono tag reading the count and "N".
 */
export function NoteCountBadge({ count, variant = "pill" }: { count: number | undefined; variant?: "pill" | "tag" }) {
  if (!count || count <= 0) return null;
  if (variant === "tag")
    return (
      <span className="hv-notetag" data-testid="note-count" title={`${count} notes`}>
        {count}N
      </span>
    );
  return (
    <span className="hv-pill" data-testid="note-count" title={`${count} notes`}>
      {count}
    </span>
  );
}
