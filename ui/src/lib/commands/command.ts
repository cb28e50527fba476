// The shape of one entry of the page's command map: the arguments `invoke` sends and the answer it resolves to.

/** A command's argument object (camelCase keys, as the back end reads them) and its result. */
export interface Command<A, R> {
  args: A;
  result: R;
}

/** A command that takes no arguments. */
export type NoArgs = Record<string, never>;

/** The request key of a change that runs once however often it is sent with the same key (lib/requestKey.ts
 *  adds it). */
export type RequestKey = {
  requestKey?: string | null;
};

/** A record named by its id, as the deletions and single reads take it. */
export type IdArgs = {
  id: string;
};
