import { useEffect, useRef, useState } from "react";
import { ModalDialog } from "../../shell/dialogs";
import { isDesktopHost } from "../bridge/commands";
import { ConnectionPanel } from "./ConnectionPanel";
import { reconnectMesh } from "./link";
import type { ClassicConnectionProps } from "./ConnectBoxScreen";

const SILENT_CHECK_MS = 8000;

/** The classic screen for a paired box that does not answer: it keeps asking, quietly. */
export function ServerUnreachableScreen({ onRetry, dark }: ClassicConnectionProps) {
  const [retrying, setRetrying] = useState(false);
  const [otra, setOtra] = useState(false);
  const running = useRef(false);
  const retry = useRef(onRetry);
  retry.current = onRetry;

  useEffect(() => {
    const timer = setInterval(() => {
      if (!running.current) retry.current(true);
    }, SILENT_CHECK_MS);
    return () => clearInterval(timer);
  }, []);

  const reintentar = async () => {
    if (running.current) return;
    running.current = true;
    setRetrying(true);
    try {
      await reconnectMesh();
    } finally {
      running.current = false;
      setRetrying(false);
    }
    retry.current(false);
  };

  return (
    <main
      className={`flex min-h-screen items-center justify-center p-6 ${dark ? "bg-gray-950 text-gray-100" : "bg-gray-50 text-gray-900"}`}
    >
      <div className="flex max-w-md flex-col items-center gap-4 text-center">
        <h1 className="text-2xl font-semibold">Sin conexión con el servidor</h1>
        <p className="opacity-80">
          Comprueba que el asistente esté en marcha. Si vienes de un rato de inactividad, dale unos
          segundos para reiniciarse.
        </p>
        <p className="text-sm opacity-70">Reconectando automáticamente…</p>
        <button
          type="button"
          className="rounded-md bg-blue-600 px-4 py-2 text-sm font-medium text-white disabled:opacity-50"
          disabled={retrying}
          onClick={() => void reintentar()}
        >
          {retrying ? "Conectando…" : "Reintentar conexión"}
        </button>
        {isDesktopHost() && (
          <button type="button" className="text-sm underline" onClick={() => setOtra(true)}>
            Vincular otra caja
          </button>
        )}
      </div>
      <ModalDialog
        isOpen={otra}
        onClose={() => setOtra(false)}
        title="Vincular otra caja"
        size="md"
      >
        <ConnectionPanel />
        <p className="mt-4 text-sm opacity-80">
          Tras vincular, cierra esta ventana y pulsa <strong>Reintentar conexión</strong> (o
          reinicia la app).
        </p>
      </ModalDialog>
    </main>
  );
}
