import { useId, type ReactNode } from "react";
import { V3Button } from "./controls";
import type { V3Avatar, V3Insignia, V3Tone } from "./types";

const toneClass = (tono: V3Tone | undefined) => (tono ? ` ${tono}` : "");

/** A small badge: a notice dot in its tone and a short text. */
export function V3Badge({ t, tono }: V3Insignia) {
  return <span className={`cf-badge rt-aviso${toneClass(tono)}`}>{t}</span>;
}

export interface V3CardProps {
  h: string;
  hint?: ReactNode;
  insignia?: V3Insignia;
  peligro?: boolean;
  children?: ReactNode;
}

/** A section of a v3 page, labelled by its heading. */
export function V3Card({ h, hint, insignia, peligro = false, children }: V3CardProps) {
  const headingId = useId();
  return (
    <section aria-labelledby={headingId} className={peligro ? "cf-card danger" : "cf-card"}>
      <header className="cf-card-head">
        <h3 id={headingId} className="cf-card-h fd">
          {h}
        </h3>
        {insignia && <V3Badge {...insignia} />}
        {hint !== undefined && hint !== null && <span className="cf-card-hint">{hint}</span>}
      </header>
      {children}
    </section>
  );
}

export interface V3RowProps {
  t: ReactNode;
  d?: ReactNode;
  av?: V3Avatar;
  insignia?: V3Insignia;
  children?: ReactNode;
}

/** One line of a card: avatar, title and description, badge, then its controls. */
export function V3Row({ t, d, av, insignia, children }: V3RowProps) {
  return (
    <div className="cf-row">
      {av && (
        <span className="cf-av" aria-hidden style={{ background: av.bg }}>
          {av.t}
        </span>
      )}
      <div className="cf-row-text">
        <div className="cf-row-t">{t}</div>
        {d !== undefined && d !== null && d !== "" && <div className="cf-row-d">{d}</div>}
      </div>
      {insignia && <V3Badge {...insignia} />}
      {children !== undefined && <div className="cf-row-ctl">{children}</div>}
    </div>
  );
}

/** A row whose content stacks, for forms and longer text. */
export function V3StackRow({ children }: { children?: ReactNode }) {
  return <div className="cf-row stack">{children}</div>;
}

/** A note beside the assistant's small mark; line breaks in the text are kept. */
export function V3Explain({ children }: { children?: ReactNode }) {
  return (
    <div className="cf-row stack cf-explain">
      <span className="cf-orb-mark" aria-hidden />
      <p className="cf-explain-t">{children}</p>
    </div>
  );
}

/** A value in the monospaced face: keys, addresses, codes. */
export function V3Mono({ v }: { v: ReactNode }) {
  return <span className="cf-mono">{v}</span>;
}

/** An inline notice in one of the v3 tones. */
export function V3Notice({ t, tono }: { t: ReactNode; tono?: V3Tone }) {
  return <span className={`rt-aviso${toneClass(tono)}`}>{t}</span>;
}

/** The row a card shows while its data loads. */
export function V3Loading() {
  return (
    <div className="cf-row cf-loading" role="status">
      Cargando…
    </div>
  );
}

/** The row a card shows when the box did not answer, with a retry when one is given. */
export function V3ErrorRow({ t, onReintentar }: { t: ReactNode; onReintentar?: () => void }) {
  return (
    <div className="cf-row cf-error" role="alert">
      <div className="cf-row-text">
        <div className="cf-row-d">{t}</div>
      </div>
      <V3Badge t="Sin respuesta" tono="mal" />
      {onReintentar && <V3Button t="Reintentar" onClick={onReintentar} />}
    </div>
  );
}

/** A thin bar filled to `share` (0..1), read out as a percentage. */
export function V3Progress({
  share,
  label,
  className = "",
}: {
  share: number;
  label: string;
  className?: string;
}) {
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round(share * 100)}
      className={`h-1.5 overflow-hidden rounded-full ${className}`}
      style={{ background: "rgba(var(--velo), 0.1)" }}
    >
      <div
        className="h-full rounded-full transition-[width] duration-500"
        style={{ width: `${share * 100}%`, background: "var(--vi-tx)" }}
      />
    </div>
  );
}
