// Stands in for the "qrcode" package in a checkout whose node_modules predates it (vite.config.ts): the
// page still builds, and a QR dialog says what is missing in place of the code.
export function create(): never {
  throw new Error("The QR generator is not installed (run scripts/setup)");
}
