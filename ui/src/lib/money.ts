// Money rounding as the back end stores it: cents, halves away from zero, with the same tiny nudge so an
// amount such as 1.005 (held as 1.00499999…) rounds as written.

/** An amount in whole cents, rounded as above; for sums that must stay exact, add these and divide once. */
export function toCents(amount: number): number {
  const scaled = amount * 100;
  const cents = Math.round(Math.abs(scaled) + 1e-7) * Math.sign(scaled);
  return cents === 0 ? 0 : cents;
}

/** An amount rounded to its cents. */
export function roundCents(amount: number): number {
  return toCents(amount) / 100;
}
