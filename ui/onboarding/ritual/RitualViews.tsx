// The ritual's screens that only show what they are given: the prologue's point of light, the
// last step's bar, the consecration with its review and the error.
import { useEffect, useRef, type Dispatch, type ReactNode, type SetStateAction } from "react";
import { TypedText } from "./Captions";
import type { BirthCertificate } from "./certificate";
import type { KeptFact } from "./seam";
import { PROLOGUE_TEXT, PROLOGUE_TYPE_MS } from "./narration";

export function Prologue({
  expanding,
  hint,
  reduced,
}: {
  expanding: boolean;
  hint: boolean;
  reduced: boolean;
}) {
  const size = expanding ? 64 : 10;
  return (
    <div className="absolute inset-0 flex flex-col items-center justify-center gap-8">
      <span
        aria-hidden
        className={!expanding && !reduced ? "animate-pulse" : undefined}
        style={{
          width: size,
          height: size,
          borderRadius: "9999px",
          background: "white",
          boxShadow: "0 0 24px 6px rgba(255,255,255,0.5)",
          transition: reduced ? undefined : "width 0.6s ease, height 0.6s ease",
          animationDuration: "2.4s",
        }}
      />
      {!expanding ? (
        <>
          <p className="text-lg text-white/80">
            <TypedText text={PROLOGUE_TEXT} everyMs={PROLOGUE_TYPE_MS} />
          </p>
          <p className="h-5 text-sm text-white/70" aria-live="polite">
            {hint ? <StartButton /> : null}
          </p>
        </>
      ) : null}
    </div>
  );
}

/**
 * The hint as a button, focused as it appears, so Enter or Space starts as a tap does: its click
 * reaches the screen's own tap handler.
 */
function StartButton() {
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => button.current?.focus(), []);
  return (
    <button
      ref={button}
      type="button"
      className="rounded outline-none focus-visible:ring-2 focus-visible:ring-white/60"
    >
      Toca para comenzar
    </button>
  );
}

export function HardwareBar({
  progress,
  websiteReading,
}: {
  progress: number;
  websiteReading: boolean;
}) {
  return (
    <div className="mt-6 text-center">
      <h2 className="text-xl font-semibold">
        {websiteReading ? "Terminando de leer tu sitio" : "Preparando tu espacio"}
      </h2>
      <p className="mt-1 text-sm text-white/75">
        {websiteReading
          ? "Un momento — estoy aprendiendo de tu negocio"
          : "Dejando todo listo para ti"}
      </p>
      <div
        role="progressbar"
        aria-valuenow={Math.round(progress)}
        aria-valuemin={0}
        aria-valuemax={100}
        className="mx-auto mt-6 h-0.5 w-64 overflow-hidden rounded bg-white/10"
      >
        <div className="h-full bg-white" style={{ width: `${progress}%` }} />
      </div>
    </div>
  );
}

export interface ConsecrationProps {
  title: string;
  /** The assistant's name, " · " and the use case's label. */
  signature: string;
  certificate: BirthCertificate | null;
  facts: KeptFact[];
  setFacts: Dispatch<SetStateAction<KeptFact[]>>;
  items: string[];
  setItems: Dispatch<SetStateAction<string[]>>;
  about: string;
  /** The swipe. */
  children: ReactNode;
}

export function Consecration({
  title,
  signature,
  certificate,
  facts,
  setFacts,
  items,
  setItems,
  about,
  children,
}: ConsecrationProps) {
  return (
    <section
      aria-label="Consagración"
      onClick={(event) => event.stopPropagation()}
      className="absolute inset-x-0 bottom-16 top-[34vh] mx-auto flex w-full max-w-md flex-col items-center gap-3 overflow-y-auto rounded-2xl bg-[#050608]/60 px-6 py-4 text-center"
    >
      <p className="text-sm text-white/80">{title}</p>
      {certificate && facts.length > 0 ? (
        <div className="w-full text-left">
          <p className="mb-1 text-xs text-white/70">Esto descubrí de ti · toca para editar</p>
          {facts.map((fact, at) => (
            <div key={at} className="mb-1 flex gap-2">
              <input
                aria-label="Editar recuerdo"
                className="flex-1 rounded-lg bg-white/5 px-2 py-1 text-sm"
                value={fact.text}
                onChange={(event) =>
                  setFacts((all) =>
                    all.map((f, i) => (i === at ? { ...f, text: event.target.value } : f)),
                  )
                }
              />
              <button
                type="button"
                aria-label="Quitar este recuerdo"
                onClick={() => setFacts((all) => all.filter((_, i) => i !== at))}
              >
                ✕
              </button>
            </div>
          ))}
        </div>
      ) : null}
      {certificate && items.length > 0 ? (
        <div className="w-full text-left">
          <p className="mb-1 text-xs text-white/70">
            Aprendí {items.length} de tu sitio · toca la ✕ para quitar
          </p>
          {about ? <p className="mb-1 text-xs text-white/75">{about}</p> : null}
          <div className="flex flex-wrap gap-1">
            {items.map((item, at) => (
              <span key={`${item}-${at}`} className="rounded-full bg-white/10 px-2 py-0.5 text-xs">
                {item}{" "}
                <button
                  type="button"
                  aria-label="Quitar"
                  onClick={() => setItems((all) => all.filter((_, i) => i !== at))}
                >
                  ✕
                </button>
              </span>
            ))}
          </div>
        </div>
      ) : null}
      <h2 className="mt-2 text-2xl font-bold tracking-[0.2em]">VELMORA 1 DESPERTÓ</h2>
      <p className="text-sm text-white/80">{signature}</p>
      {certificate ? (
        <p className="text-xs text-white/70" data-short-code={certificate.shortCode}>
          {certificate.shortCode}
        </p>
      ) : null}
      {children}
    </section>
  );
}

export function RitualError({ text, onRetry }: { text: string; onRetry(): void }) {
  return (
    <section
      role="alert"
      onClick={(event) => event.stopPropagation()}
      className="absolute inset-x-0 top-[40vh] mx-auto flex max-w-md flex-col items-center gap-3 px-6 text-center"
    >
      <h2 className="text-xl font-semibold">No se pudo completar</h2>
      <p className="text-sm text-white/80">{text || "Revisa tu conexión y vuelve a intentar."}</p>
      <button
        type="button"
        onClick={onRetry}
        className="rounded-xl bg-white px-5 py-2 text-sm font-semibold text-black"
      >
        Reintentar
      </button>
    </section>
  );
}
