// Pairing codes as people type, paste and link them: "VLM1-" and two groups of four letters or
// digits. The link form carries the code in its query parameter c.
const CODE_FORM = /^VLM1-[A-Z0-9]{4}-[A-Z0-9]{4}$/;
const CODE_PARAMETER = /[?&]c=([^&#]*)/i;

/** True when the text is a pairing code exactly as it is written, with nothing to clean up. */
export const isPairingCode = (text: string) => CODE_FORM.test(text);

/**
 * The pairing code in the text (the whole text, or the value of its query parameter c), upper
 * case and without blanks; null when that is not a pairing code or its escapes do not decode.
 */
export function normalizePairingCode(text: string): string | null {
  const parameter = CODE_PARAMETER.exec(text);
  let candidate = text;
  if (parameter) {
    try {
      candidate = decodeURIComponent(parameter[1]);
    } catch {
      // A malformed "%" escape is no code at all, not an error for the screen to show.
      return null;
    }
  }
  const code = candidate.trim().toUpperCase().replace(/\s+/g, "");
  return isPairingCode(code) ? code : null;
}

/**
 * The v3 code field's eight characters after "VLM1": a pasted link gives its c parameter, every
 * other character than A-Z and 0-9 goes, and a typed or pasted "VLM1" prefix is dropped.
 */
export function normalizeCodeInput(text: string): string {
  const upper = text.toUpperCase();
  const linked = /C=([A-Z0-9-]+)/.exec(upper);
  let cells = (linked ? linked[1] : upper).replace(/[^A-Z0-9]/g, "");
  if (cells.startsWith("VLM1") && cells.length > 8) cells = cells.slice(4);
  return cells.slice(0, 8);
}

/** The full code of the v3 field's eight characters. */
export const codeFromCells = (cells: string) => `VLM1-${cells.slice(0, 4)}-${cells.slice(4, 8)}`;
