// The chain page's one-page overview of the whole business.
export function FlowTab() {
  return null;
}
