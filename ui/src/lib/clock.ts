// The page's calendar and clock: today as a "YYYY-MM-DD" date, in UTC (the title strip, due and overdue
// checks, default ship and due dates) or in the local calendar (dates the user picks, such as a payment
// date), and the current instant as an ISO text for the records the page stamps itself.

/** Today's date in UTC as "YYYY-MM-DD". */
export function utcToday(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** A date as "YYYY-MM-DD" in the local calendar (today where the user is, not in UTC). */
export function localDate(d: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** The current instant as an ISO text ("2025-03-01T23:30:00.000Z"). */
export function nowIso(): string {
  return new Date().toISOString();
}
