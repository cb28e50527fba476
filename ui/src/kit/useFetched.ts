// One record read by its id for a view that shows it without opening its screen.
import { useEffect, useState } from "react";
import { errorText, invokeByName } from "../lib/bridge";
import type { ArgsOf, CommandName, ResultOf } from "../lib/commands";

export interface Fetched<T> {
  loading: boolean;
  value?: T;
  error?: string;
}

/** The commands that read one record by its id alone. */
export type ByIdCommand = { [K in CommandName]: { id: string } extends ArgsOf<K> ? K : never }[CommandName];

/** Fetches one record by its id without opening its screen; an answer for an id no longer asked is dropped. */
export function useFetched<C extends ByIdCommand>(command: C, id: string | null | undefined): Fetched<ResultOf<C>> {
  const [state, setState] = useState<{ id: string; value?: ResultOf<C>; error?: string } | null>(null);
  useEffect(() => {
    if (!id) return;
    let live = true;
    invokeByName<ResultOf<C>>(command, { id }).then(
      (value) => live && setState({ id, value }),
      (e) => live && setState({ id, error: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [command, id]);
  if (!id) return { loading: false };
  if (!state || state.id !== id) return { loading: true };
  return { loading: false, value: state.value, error: state.error };
}
