// The mail being read: how many mails so far, the last five senders and subjects with the newest
// highlighted, and what the box is doing.
import { badgeLetter, badgeOpacity, readCount, statusLine, type MailState } from "./learning";
import "./learning.css";

export interface IdentityReadingViewProps {
  state: MailState;
  /** The colour theme's accent, as "#rrggbb". */
  accent: string;
  onSkip(): void;
}

/** The accent at a given opacity (an 8-digit hex colour). */
function tinted(accent: string, percent: number): string {
  const alpha = Math.round((percent / 100) * 255)
    .toString(16)
    .padStart(2, "0");
  return /^#[0-9a-f]{6}$/i.test(accent) ? `${accent}${alpha}` : accent;
}

export function IdentityReadingView({ state, accent, onSkip }: IdentityReadingViewProps) {
  const rows = state.rows.slice(-5);
  return (
    <div className="flex flex-col items-center gap-4" aria-label="Leyendo tu correo">
      <p className="font-medium">{readCount(state.rows.length)}</p>
      <ul
        className="learn-card flex w-full flex-col gap-1 rounded-xl border p-2"
        style={{ maxWidth: 340 }}
      >
        {rows.length === 0
          ? [0, 1, 2].map((i) => (
              <li key={i} aria-hidden="true" className="flex items-center gap-2 p-2">
                <span className="h-7 w-7 rounded-full bg-zinc-400/30" />
                <span className="h-3 flex-1 rounded bg-zinc-400/30" />
              </li>
            ))
          : rows.map((row, i) => (
              <li
                key={`${state.rows.length - rows.length + i}`}
                className="flex items-center gap-2 rounded-lg p-2 text-left"
                data-newest={i === rows.length - 1 || undefined}
                style={i === rows.length - 1 ? { background: tinted(accent, 12) } : undefined}
              >
                <span
                  aria-hidden="true"
                  className="flex h-7 w-7 shrink-0 items-center justify-center rounded-full text-sm font-semibold"
                  style={{ background: tinted(accent, badgeOpacity(row.from)) }}
                >
                  {badgeLetter(row.from)}
                </span>
                <span className="flex min-w-0 flex-col">
                  <span className="truncate text-sm font-medium">{row.from || "Remitente"}</span>
                  <span className="truncate text-xs opacity-70">
                    {row.subject || "(sin asunto)"}
                  </span>
                </span>
              </li>
            ))}
      </ul>
      <p role="status" className="text-sm">
        {statusLine(state)}
        <span className="learn-dots" aria-hidden="true">
          <span />
          <span />
          <span />
        </span>
      </p>
      <p className="text-xs opacity-70">Se quedan en tu equipo · nada sale a la nube</p>
      <button type="button" className="text-sm underline" onClick={onSkip}>
        Omitir
      </button>
    </div>
  );
}
