// The part of the "qrcode" package the page uses: the symbol itself, drawn by qrSymbol.ts.
declare module "qrcode" {
  export interface QRCodeSegment {
    data: string;
    mode: "byte" | "alphanumeric" | "numeric" | "kanji";
  }
  export interface QRCodeSymbol {
    modules: { size: number; get(row: number, col: number): number };
    version: number;
  }
  export function create(data: string | QRCodeSegment[], options?: { errorCorrectionLevel?: "L" | "M" | "Q" | "H" }): QRCodeSymbol;
}
