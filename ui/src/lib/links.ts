// Links that open outside the page: a click on an <a target="_blank"> to an http(s), mailto: or tel:
// address is handed to the shell's open operation (the system browser or mail program) and the page
// stays where it is. Other links keep the web view's own behaviour.
import { invoke } from "./bridge";

const EXTERNAL = /^(https?:\/\/|mailto:|tel:)/i;

function onClick(event: MouseEvent): void {
  const target = event.target;
  if (!(target instanceof Element)) return;
  const anchor = target.closest("a");
  if (!anchor || anchor.target !== "_blank") return;
  const address = anchor.href;
  if (!EXTERNAL.test(address)) return;
  event.preventDefault();
  invoke("plugin:shell|open", { path: address }).catch((e) => console.error("[links] open failed:", e));
}

export function installLinkOpener(doc: Document = document): () => void {
  doc.addEventListener("click", onClick);
  return () => doc.removeEventListener("click", onClick);
}
