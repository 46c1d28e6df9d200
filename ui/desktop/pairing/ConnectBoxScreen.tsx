import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { resolveBase } from "../../shell/client";
import { normalizePairingCode } from "./codes";
import { pairWithCode, sleep } from "./link";

/** What the app shell gives each classic connection screen. */
export interface ClassicConnectionProps {
  /** The app shell's status check (attempt 0); silent keeps this screen up meanwhile. */
  onRetry(silent?: boolean): void;
  dark: boolean;
}

const RESOLVE_TRIES = 10;

/** The classic first screen when no box is paired: a code field and "Vincular". */
export function ConnectBoxScreen({ onRetry, dark }: ClassicConnectionProps) {
  const [code, setCode] = useState("");
  const [running, setRunning] = useState(false);
  const [note, setNote] = useState<{ ok: boolean; t: string } | null>(null);
  const busy = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const vincular = async () => {
    if (busy.current || normalizePairingCode(code) === null) return;
    busy.current = true;
    setRunning(true);
    setNote(null);
    try {
      const result = await pairWithCode(code);
      if (!mounted.current) return;
      setNote({ ok: true, t: result.note });
      if (result.direct) {
        // The box may still be coming up on its new address: give it a few tries.
        for (let attempt = 0; attempt < RESOLVE_TRIES && mounted.current; attempt += 1) {
          await sleep(attempt === 0 && !result.onMesh ? 400 : 1500);
          if (await resolveBase()) break;
        }
        if (mounted.current) onRetry(false);
      }
    } catch (error) {
      if (mounted.current) {
        const message = error instanceof Error && error.message ? error.message : "";
        setNote({ ok: false, t: message || "No se pudo vincular." });
      }
    } finally {
      busy.current = false;
      if (mounted.current) setRunning(false);
    }
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      void vincular();
    }
  };

  return (
    <main
      className={`flex min-h-screen items-center justify-center p-6 ${dark ? "bg-gray-950 text-gray-100" : "bg-gray-50 text-gray-900"}`}
    >
      <div className="flex w-full max-w-md flex-col items-center gap-4 text-center">
        <h1 className="text-2xl font-semibold">Conecta tu Velmora</h1>
        <p className="opacity-80">
          Vincula tu unidad para empezar a hablar con ella por su red privada. Escribe el código que
          viene en tu caja.
        </p>
        <input
          aria-label="Código de vinculación"
          className="w-full rounded-md border border-gray-300 bg-transparent px-3 py-2 text-center font-mono dark:border-gray-600"
          placeholder="VLM1-XXXX-XXXX"
          autoComplete="off"
          spellCheck={false}
          value={code}
          onChange={(event) => setCode(event.target.value.toUpperCase())}
          onKeyDown={onKey}
        />
        <button
          type="button"
          className="rounded-md bg-blue-600 px-4 py-2 text-sm font-medium text-white disabled:opacity-50"
          disabled={running || normalizePairingCode(code) === null}
          onClick={() => void vincular()}
        >
          {running ? "Conectando…" : "Vincular"}
        </button>
        {note && (
          <p
            role={note.ok ? "status" : "alert"}
            className={note.ok ? "text-sm text-vel-success" : "text-sm text-vel-danger"}
          >
            {note.t}
          </p>
        )}
        <p className="text-xs opacity-70">
          Tu Velmora y este dispositivo se hablan en privado, sin pasar por la nube.
        </p>
      </div>
    </main>
  );
}
