// The node canvas of the chain page's graph tab: palette, canvas, inspector and the canvas run.
export interface GraphEditorProps {
  /** The editor selected or started running a node with this view: the page previews it. */
  onPreview: (view: string) => void;
  /** A node ran successfully: the page redraws its preview. */
  onRefreshPreview: () => void;
}

export function GraphEditor(_props: GraphEditorProps) {
  return null;
}
