// The shapes the v3 blocks take; their Spanish keys are the ones the v3 pages already use.

/** The tones of the v3 notices (`rt-aviso`); none is the quiet grey. */
export type V3Tone = "ok" | "atento" | "mal" | "vivo";

export interface V3Insignia {
  t: string;
  tono?: V3Tone;
}

export interface V3Avatar {
  t: string;
  /** A CSS colour or gradient behind the avatar's letters. */
  bg: string;
}

export interface V3Field {
  k: string;
  t: string;
  /** The input type, text by default; "password" keeps the normal face, the rest are monospaced. */
  tipo?: string;
  /** A fixed width in pixels; a field without one takes the rest of the line. */
  ancho?: number;
  /** The browser's autocomplete hint ("one-time-code" for a code); by type when absent. */
  autocompletar?: string;
}

/** A dangerous action the user confirms, optionally with the values it needs. */
export interface V3Confirmation {
  t: string;
  d?: string;
  verbo: string;
  campos?: V3Field[];
  go(values: Record<string, string>): Promise<unknown> | unknown;
}

export type V3Option<T extends string = string> = readonly [value: T, label: string];
