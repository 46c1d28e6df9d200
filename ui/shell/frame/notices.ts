// The v3 title bar's notices, in the order they compete for its two places.
import { silentNoticeText } from "./silent";

export type V3NoticeClass = "mal" | "ok" | "vivo" | "atento";

/** One notice of the title bar: its look, its text, and an optional action. */
export interface V3Notice {
  cls: V3NoticeClass;
  t: string;
  acc?: string;
  go?: () => void;
}

export type BoxConnectionState = "bien" | "sin" | "volvio";

export interface TitleBarNoticeInput {
  connection: BoxConnectionState;
  /** Seconds to the next connection check. */
  reintento: number;
  nce: { isRunning: boolean; stepLabel: string };
  silent: { engaged: boolean; until: string | null; seconds_left: number };
  retry(): void;
  stopNce(): void;
  endSilence(): void;
}

export function titleBarNotices(input: TitleBarNoticeInput): V3Notice[] {
  const notices: V3Notice[] = [];
  if (input.connection === "sin") {
    notices.push({
      cls: "mal",
      t: `Sin conexión con tu caja · reintento en ${input.reintento} s`,
      acc: "Reintentar",
      go: input.retry,
    });
  } else if (input.connection === "volvio") {
    notices.push({ cls: "ok", t: "Conexión restablecida" });
  }
  if (input.nce.isRunning) {
    notices.push({
      cls: "vivo",
      t: `Fase REM · ${input.nce.stepLabel || "ordenando lo de hoy"}`,
      acc: "Detener",
      go: input.stopNce,
    });
  }
  if (input.silent.engaged) {
    notices.push({
      cls: "atento",
      t: input.silent.until === null ? "En silencio" : silentNoticeText(input.silent.seconds_left),
      acc: "Quitar",
      go: input.endSilence,
    });
  }
  return notices;
}
