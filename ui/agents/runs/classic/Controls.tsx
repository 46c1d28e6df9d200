// The classic stop button of one agent and the pause switch of all agents in the header.
import { useState } from "react";
import { ConfirmDialog } from "../../../shell/dialogs";
import { useBusyAction } from "../../../shell/kit";
import type { RunsApi } from "../runsApi";
import { useAllUsage } from "../usePoll";

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface KillButtonProps {
  agentId: string;
  api: RunsApi;
  /** After the stop: every piece of agent data is read again. */
  onStopped(): void;
}

export function KillButton({ agentId, api, onStopped }: KillButtonProps) {
  const [asking, setAsking] = useState(false);
  const stopping = useBusyAction(message);
  const { busy } = stopping;
  const said = stopping.failure ?? "";
  const stop = () =>
    void stopping.run(async () => {
      try {
        await api.kill(agentId);
      } finally {
        setAsking(false);
      }
      onStopped();
    });
  return (
    <>
      <button
        type="button"
        className="rounded border border-red-600 px-2 text-sm text-vel-danger"
        title="Detener: apaga el agente y cancela el run en curso"
        onClick={() => setAsking(true)}
      >
        Detener
      </button>
      {said && <span className="text-xs text-vel-danger">{said}</span>}
      <ConfirmDialog
        isOpen={asking}
        onClose={() => setAsking(false)}
        onConfirm={stop}
        title="¿Detener ahora? El run en curso se cancela entre nodos."
        confirmLabel="Sí, detener"
        cancelLabel="No"
        loading={busy}
      />
    </>
  );
}

export function PauseAllHeader({ api }: { api: RunsApi }) {
  const usage = useAllUsage(api);
  const [said, setSaid] = useState("");
  const data = usage.data;
  if (!data) return null;
  const toggle = () =>
    (data.paused ? api.resumeAll() : api.pauseAll()).then(
      () => {
        setSaid("");
        usage.reload();
      },
      (error: unknown) => setSaid(message(error)),
    );
  return (
    <header className="flex flex-wrap items-center gap-2 text-sm">
      <span>
        hoy {data.tokens_today} tokens · {data.runs_today} ejecuciones
        {data.waiting_approval > 0 && ` · ${data.waiting_approval} por aprobar`}
      </span>
      {data.paused && (
        <span className="rounded bg-red-600 px-2 text-xs font-semibold text-white">
          AGENTES EN PAUSA
        </span>
      )}
      <button
        type="button"
        className="rounded border px-2"
        title={
          data.paused
            ? "Reanudar todos los agentes"
            : "Pausar todos los agentes: nada se despacha ni sigue entre nodos"
        }
        onClick={() => void toggle()}
      >
        {data.paused ? "Reanudar todo" : "Pausar todo"}
      </button>
      {said && <span className="text-xs text-red-700">{said}</span>}
    </header>
  );
}
