// An archive node backs the database up under a label of the user's choosing.
import { PresetText } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { ARCHIVE_LABELS } from "./options";

export function ArchiveEditor(props: EditorProps) {
  const label = stored(props.node.config?.archive?.label, "");
  return (
    <PresetText
      label="Snapshot label"
      customLabel="Custom label"
      placeholder="Custom label..."
      value={label}
      presets={ARCHIVE_LABELS}
      onChange={(next) => writeMember(props, "archive", { label: next })}
    />
  );
}
