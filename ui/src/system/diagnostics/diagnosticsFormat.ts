// How the diagnostics screen writes sizes, check names, file names and stored times.

const UNITS = ["B", "KB", "MB", "GB"];

/** "0 B", "512.0 B", "2.0 KB", "1.5 MB": the size in the largest unit that keeps it at 1 or more. */
export function byteSize(bytes: number): string {
  if (!bytes) return "0 B";
  const index = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), UNITS.length - 1);
  return `${(bytes / Math.pow(1024, index)).toFixed(1)} ${UNITS[index]}`;
}

/** The bundle's size beside "Generate Bundle": whole bytes below 1 KB, then KB, then MB. */
export function bundleSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

/** "event_store" reads "Event Store". */
export function checkTitle(name: string): string {
  return name
    .replace(/_/g, " ")
    .split(" ")
    .map((w) => (w ? w.charAt(0).toUpperCase() + w.slice(1) : w))
    .join(" ");
}

/** The last component of a path, split at slashes and backslashes. */
export function lastComponent(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1];
}

/** A path without its last component. */
export function folderOf(path: string): string {
  return path.slice(0, Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")));
}

/** A stored time as local date and time. SQLite's "YYYY-MM-DD HH:MM:SS" is UTC; a text that is no time is
 *  shown as it is. */
export function localDateTime(text: string): string {
  const utc = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}(\.\d+)?$/.test(text) ? `${text.replace(" ", "T")}Z` : text;
  const t = new Date(utc);
  return Number.isNaN(t.getTime()) ? text : t.toLocaleString();
}
