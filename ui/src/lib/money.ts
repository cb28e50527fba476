// Money rounding as the back end stores it: cents, halves away from zero, with the same tiny nudge so an
// amount such as 1.005 (held as 1.00499999…) rounds as written.
export function roundCents(amount: number): number {
  const scaled = amount * 100;
  const rounded = Math.round(Math.abs(scaled) + 1e-7) * Math.sign(scaled);
  return rounded === 0 ? 0 : rounded / 100;
}
