// How a param that takes a value from the node before reads to a person: "${upstream.order_number}" is "the
// order number the node before made". Both prefixes read the data the node before passed on.
import { fieldWords } from "../outputRows";

const TEMPLATE = /\$\{(?:upstream|context)\.([A-Za-z0-9_.]+)\}/g;

/** The words of one field path of the node before's data. */
function pathWords(path: string): string {
  if (path === "id") return "the record the node before made";
  const parts = path.split(".").map((p) => (p === "id" ? "record" : fieldWords(p).toLowerCase()));
  return `the ${parts.join(" ")} the node before made`;
}

/** The param's text with each value of the node before named in words, or null when it takes none. */
export function templateWords(text: string): string | null {
  if (!text.includes("${")) return null;
  let found = false;
  const words = text.replace(TEMPLATE, (_whole, path: string) => {
    found = true;
    return pathWords(path);
  });
  return found ? words : null;
}
