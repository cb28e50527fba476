// The chain page's lifecycle traces of single documents.
export function TraceTab() {
  return null;
}
