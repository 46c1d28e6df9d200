import { useCallback, useEffect, useReducer, useRef, type KeyboardEvent } from "react";
import { isDesktopHost } from "../bridge/commands";
import { normalizeCodeInput } from "./codes";
import {
  diagnosisChecks,
  diagnosisStatus,
  diagnosisTexts,
  initialScreen,
  LINK_ERROR_TEXTS,
  LINKED_TEXTS,
  linkingTexts,
  screenReducer,
  type ScreenState,
} from "./connectionScreenState";
import { diagnoseConnection, diagnosisProblem } from "./diagnosis";
import { linkBox, reconnectMesh, type KeptClaim, type LinkStage } from "./link";

export interface ConnectionScreenProps {
  mode: "sin-caja" | "nueva";
  /** The app shell's status check (attempt 0); silent keeps this screen up meanwhile. */
  onRetry(silent?: boolean): void;
  dark: boolean;
}

const FOCUS_AFTER_MS = 900;
const SHAKE_MS = 520;
const RESTORED_CHECK_MS = 2600;
const MESH_FAILED_HOLD_MS = 1500;
const SHAKE: Keyframe[] = [0, -10, 10, -7, 7, -3, 0].map((x) => ({
  transform: `translateX(${x}px)`,
}));

const BUTTON =
  "rounded-full px-5 py-2.5 text-sm font-medium transition-opacity disabled:cursor-default disabled:opacity-40";
const PRIMARY = `${BUTTON} bg-[color:var(--tx,#f4f4f6)] text-[color:var(--bg,#07080c)]`;
const QUIET = `${BUTTON} border border-[rgba(var(--velo,255,255,255),0.18)] text-[color:var(--tx2,#b8bac4)]`;

/** The v3 design's connection screen: pairing a box, or finding the paired one again. */
export function ConnectionScreen({ mode, onRetry }: ConnectionScreenProps) {
  const [state, dispatch] = useReducer(screenReducer, mode, initialScreen);
  const kept = useRef<KeptClaim | null>(null);
  const running = useRef(false);
  const desktop = isDesktopHost();
  const retry = useRef(onRetry);
  retry.current = onRetry;

  // A mesh that failed is reported and left behind in the same moment; the screen holds that
  // report on screen for a while, so the user reads why it goes on over the home network.
  const shownUntil = useRef(0);
  const later = (show: () => void) => {
    const wait = shownUntil.current - Date.now();
    if (wait > 0) setTimeout(show, wait);
    else show();
  };
  const report = (stage: { etapa: LinkStage; sinMalla: boolean }) => {
    later(() => dispatch({ type: "stage", ...stage }));
    if (stage.etapa === 1 && stage.sinMalla) {
      shownUntil.current = Math.max(Date.now(), shownUntil.current) + MESH_FAILED_HOLD_MS;
    }
  };

  const run = async (withKept: KeptClaim | null) => {
    if (running.current) return;
    running.current = true;
    shownUntil.current = 0;
    dispatch({ type: "link" });
    try {
      const result = await linkBox(state.cells, report, withKept);
      if (result.ok || "codigo" in result) kept.current = null;
      else if (result.canje) kept.current = result.canje;
      else kept.current = null;
      await new Promise<void>((resolve) => later(resolve));
      dispatch({ type: "result", result });
    } finally {
      running.current = false;
    }
  };

  const vincular = () => {
    if (state.cells.length !== 8 || running.current) return;
    kept.current = null;
    void run(null);
  };

  return (
    <main
      className="flex min-h-screen flex-col items-center justify-center px-6 py-10 text-[color:var(--tx,#f4f4f6)]"
      aria-live="polite"
    >
      <div className="flex w-full max-w-[560px] flex-col items-center gap-5 text-center">
        {state.view === "connect" && (
          <ConnectView state={state} dispatch={dispatch} onVincular={vincular} />
        )}
        {state.view === "linking" && <LinkingView state={state} desktop={desktop} />}
        {state.view === "linkError" && (
          <LinkErrorView
            state={state}
            onReintentar={() => void run(kept.current)}
            onOtroCodigo={() => {
              kept.current = null;
              dispatch({ type: "otherCode" });
            }}
          />
        )}
        {state.view === "linked" && (
          <LinkedView state={state} onContinuar={() => retry.current(false)} />
        )}
        {(state.view === "offline" || state.view === "restored") && (
          <OfflineView state={state} dispatch={dispatch} desktop={desktop} retry={retry} />
        )}
      </div>
    </main>
  );
}

type Dispatch = (action: Parameters<typeof screenReducer>[1]) => void;

function ConnectView({
  state,
  dispatch,
  onVincular,
}: {
  state: ScreenState;
  dispatch: Dispatch;
  onVincular(): void;
}) {
  const field = useRef<HTMLInputElement>(null);
  const cellsRow = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => field.current?.focus(), FOCUS_AFTER_MS);
    return () => clearTimeout(timer);
  }, []);
  useEffect(() => {
    if (state.shakes > 0) cellsRow.current?.animate?.(SHAKE, { duration: SHAKE_MS });
  }, [state.shakes]);

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      onVincular();
    }
  };
  const cells = Array.from({ length: 8 }, (_, i) => state.cells[i] ?? "");
  return (
    <>
      <h1 className="text-3xl font-semibold">
        {state.otra ? "Conecta otra caja." : "Conecta tu caja."}
      </h1>
      <p className="text-[color:var(--tx2,#b8bac4)]">
        {state.otra
          ? "Escribe el código de vinculación de la otra caja. Hasta que esa caja conteste, esta computadora sigue con la de ahora y no se borra nada de ninguna de las dos."
          : "Escribe el código de vinculación de tu caja. Empieza con VLM1 y te lo da quien administra tu caja."}
      </p>
      <label className="relative flex cursor-text items-center gap-2 font-mono text-xl">
        <span aria-hidden className="mr-1 opacity-70">
          VLM1
        </span>
        <div ref={cellsRow} aria-hidden className="flex gap-1.5">
          {cells.map((cell, i) => (
            <span
              key={i}
              data-cell
              className={`flex h-12 w-9 items-center justify-center rounded-lg border border-[rgba(var(--velo,255,255,255),0.2)] ${i === 4 ? "ml-3" : ""}`}
            >
              {cell}
            </span>
          ))}
        </div>
        <input
          ref={field}
          aria-label="Código de vinculación: ocho letras o números después de VLM1"
          className="absolute inset-0 opacity-0"
          autoComplete="one-time-code"
          autoCapitalize="characters"
          spellCheck={false}
          value={state.cells}
          onChange={(event) =>
            dispatch({ type: "type", cells: normalizeCodeInput(event.target.value) })
          }
          onKeyDown={onKey}
        />
      </label>
      {state.error ? (
        <p role="alert" className="text-sm text-[color:var(--mal,#ff8a80)]">
          {state.error}
        </p>
      ) : (
        <p className="text-sm text-[color:var(--tx2,#b8bac4)]">
          ¿Tienes un enlace velmora1://? Pégalo en el código, yo lo leo.
        </p>
      )}
      <div className="flex gap-3">
        {state.otra && (
          <button type="button" className={QUIET} onClick={() => dispatch({ type: "back" })}>
            Volver
          </button>
        )}
        <button
          type="button"
          className={PRIMARY}
          disabled={state.cells.length !== 8}
          onClick={onVincular}
        >
          Vincular
        </button>
      </div>
      <p className="text-xs text-[color:var(--tx3,#8a8c96)]">
        El código se usa una sola vez · la conexión es directa y cifrada
      </p>
    </>
  );
}

function LinkingView({ state, desktop }: { state: ScreenState; desktop: boolean }) {
  const texts = linkingTexts(state.etapa, state.sinMalla, desktop);
  const steps = ["Código", state.sinMalla ? "Red de casa" : "Conexión privada", "Tu caja"];
  return (
    <>
      <ol className="flex gap-4 text-sm" aria-label="Pasos">
        {steps.map((step, i) => {
          const mark = i < state.etapa ? "hecho" : i === state.etapa ? "ahora" : "espera";
          return (
            <li
              key={step}
              data-step={mark}
              aria-current={mark === "ahora" ? "step" : undefined}
              className={mark === "espera" ? "opacity-50" : ""}
            >
              {mark === "hecho" ? "✓ " : ""}
              {step}
            </li>
          );
        })}
      </ol>
      <h1 className="text-3xl font-semibold">{texts.h}</h1>
      <p className="text-[color:var(--tx2,#b8bac4)]">{texts.p}</p>
    </>
  );
}

function LinkErrorView({
  state,
  onReintentar,
  onOtroCodigo,
}: {
  state: ScreenState;
  onReintentar(): void;
  onOtroCodigo(): void;
}) {
  const texts = LINK_ERROR_TEXTS[state.problema];
  return (
    <>
      <h1 className="text-3xl font-semibold">{texts.h}</h1>
      <p className="text-[color:var(--tx2,#b8bac4)]">{texts.p}</p>
      {state.detalle && <p className="text-sm text-[color:var(--tx3,#8a8c96)]">{state.detalle}</p>}
      <div className="flex gap-3">
        <button type="button" className={PRIMARY} onClick={onReintentar}>
          Reintentar
        </button>
        <button type="button" className={QUIET} onClick={onOtroCodigo}>
          Usar otro código
        </button>
      </div>
    </>
  );
}

function LinkedView({ state, onContinuar }: { state: ScreenState; onContinuar(): void }) {
  const texts = LINKED_TEXTS[state.ruta];
  return (
    <>
      <span className="rounded-full border border-current px-3 py-1 text-xs">{texts.mark}</span>
      <h1 className="text-3xl font-semibold">Ahí está tu caja.</h1>
      <p className="text-[color:var(--tx2,#b8bac4)]">{texts.p}</p>
      <button type="button" className={PRIMARY} onClick={onContinuar}>
        Continuar
      </button>
    </>
  );
}

function OfflineView({
  state,
  dispatch,
  desktop,
  retry,
}: {
  state: ScreenState;
  dispatch: Dispatch;
  desktop: boolean;
  retry: { current: (silent?: boolean) => void };
}) {
  const restored = state.view === "restored";
  // Each diagnosis belongs to the view that asked for it: once the view is gone, it is dropped.
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  const searching = useRef(false);
  const diagnose = useCallback(async () => {
    if (searching.current) return;
    searching.current = true;
    dispatch({ type: "diagnosing" });
    try {
      const diag = await diagnoseConnection();
      if (alive.current) dispatch({ type: "diagnosed", diag });
    } finally {
      searching.current = false;
    }
  }, [dispatch]);

  const waiting = !restored && !state.diagnosing && !state.encendiendo;
  useEffect(() => {
    if (!waiting) return;
    if (state.diag === null || state.left === 0) {
      void diagnose();
      return;
    }
    const timer = setTimeout(() => dispatch({ type: "tick" }), 1000);
    return () => clearTimeout(timer);
  }, [waiting, state.diag, state.left, diagnose, dispatch]);

  useEffect(() => {
    if (!restored) return;
    const timer = setTimeout(() => retry.current(true), RESTORED_CHECK_MS);
    return () => clearTimeout(timer);
  }, [restored, retry]);

  const encender = async () => {
    if (state.encendiendo) return;
    dispatch({ type: "encender", on: true });
    await reconnectMesh();
    if (!alive.current) return;
    dispatch({ type: "encender", on: false });
    void diagnose();
  };

  const texts = diagnosisTexts(state);
  const checks = diagnosisChecks(state);
  const status = diagnosisStatus(state);
  const problem = state.diag ? diagnosisProblem(state.diag) : null;
  return (
    <>
      <h1 className="text-3xl font-semibold">{texts.h}</h1>
      <p className="text-[color:var(--tx2,#b8bac4)]">{texts.p}</p>
      <section aria-label="Lo que revisé" className="w-full text-left">
        <h2 className="mb-2 text-xs uppercase tracking-wide text-[color:var(--tx3,#8a8c96)]">
          Lo que revisé
        </h2>
        <ul className="flex flex-col gap-2">
          {checks.map((check) => (
            <li key={check.q} className="flex flex-col rounded-lg px-3 py-2">
              <span>
                {check.q}
                {check.donde && (
                  <span className="ml-2 font-mono text-xs opacity-70">{check.donde}</span>
                )}
              </span>
              <span className="text-sm text-[color:var(--tx2,#b8bac4)]">{check.v}</span>
            </li>
          ))}
        </ul>
      </section>
      <div className="flex flex-wrap justify-center gap-3">
        {desktop && !restored && problem === "malla" && (
          <button
            type="button"
            className={PRIMARY}
            disabled={state.encendiendo}
            onClick={() => void encender()}
          >
            {state.encendiendo ? "Encendiendo…" : "Encender la conexión privada"}
          </button>
        )}
        {!restored && (
          <button type="button" className={QUIET} onClick={() => dispatch({ type: "another" })}>
            Vincular otra caja
          </button>
        )}
      </div>
      <p role="status" className="text-sm text-[color:var(--tx3,#8a8c96)]">
        {status.t}
        {status.buscar && (
          <button type="button" className="ml-2 underline" onClick={() => void diagnose()}>
            Buscar ahora
          </button>
        )}
      </p>
    </>
  );
}
