// The chain page ("Corvanti Link"): saved chains, suggestions and, in advanced mode, the graph editor,
// traces and the flow overview.
export function ChainPage() {
  return <div className="card" data-testid="chain-page" />;
}
