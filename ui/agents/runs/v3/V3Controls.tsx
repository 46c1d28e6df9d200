// The v3 switches: stopping one agent, pausing all of them, and starting a run only while they
// are not paused.
import { useCallback, useState } from "react";
import { useBusyAction } from "../../../shell/kit";
import { V3Button } from "../../../shell/v3kit";
import type { AgentRun } from "../records";
import type { RunsApi } from "../runsApi";
import { useAllUsage } from "../usePoll";

export const PAUSED_REFUSAL = "Tus agentes están en pausa: reanúdalos para ejecutar";

export interface V3Pause {
  /** Null until the usage answered. */
  paused: boolean | null;
  toggle(): Promise<void>;
  /** Starts a run, or says why not and gives null. */
  startRun(agentId: string, body: Record<string, unknown>): Promise<AgentRun | null>;
}

export function useV3Pause(api: RunsApi, avisa: (text: string) => void): V3Pause {
  const usage = useAllUsage(api);
  const [override, setOverride] = useState<boolean | null>(null);
  const paused = override ?? usage.data?.paused ?? null;
  const { reload } = usage;
  const toggle = useCallback(async () => {
    const pause = paused !== true;
    try {
      await (pause ? api.pauseAll() : api.resumeAll());
      setOverride(pause);
      avisa(pause ? "Pausé todos los agentes" : "Reanudé tus agentes");
      reload();
    } catch {
      avisa("No pude cambiar la pausa general");
    }
  }, [api, avisa, paused, reload]);
  const startRun = useCallback(
    async (agentId: string, body: Record<string, unknown>) => {
      if (paused) {
        avisa(PAUSED_REFUSAL);
        return null;
      }
      return api.start(agentId, body);
    },
    [api, avisa, paused],
  );
  return { paused, toggle, startRun };
}

export function V3PauseAllButton({ pause }: { pause: V3Pause }) {
  if (pause.paused === null) return null;
  return (
    <V3Button
      t={pause.paused ? "Reanudar todos" : "Pausar todos"}
      onClick={() => void pause.toggle()}
    />
  );
}

export function V3PausedBanner({ pause }: { pause: V3Pause }) {
  if (!pause.paused) return null;
  return (
    <div className="cf-row cf-error" role="status">
      <div className="cf-row-text">
        <div className="cf-row-d">Tus agentes están en pausa: no corre ninguno, ni a mano.</div>
      </div>
      <V3Button t="Reanudar" tipo="primary" onClick={() => void pause.toggle()} />
    </div>
  );
}

export interface V3KillProps {
  agentId: string;
  api: RunsApi;
  avisa(text: string): void;
  /** After the stop: the agent shows as disabled. */
  onStopped(): void;
}

export function V3Kill({ agentId, api, avisa, onStopped }: V3KillProps) {
  const stopping = useBusyAction();
  const stop = () =>
    void stopping.run(async () => {
      let inFlight: number;
      try {
        inFlight = await api.kill(agentId);
      } catch {
        avisa("No pude detenerlo");
        return;
      }
      avisa(
        inFlight > 0
          ? "Detuve la ejecución en curso y lo dejé en pausa"
          : "No estaba corriendo; lo dejé en pausa",
      );
      onStopped();
    });
  return (
    <V3Button
      t="Detener lo que está haciendo"
      tipo="danger"
      disabled={stopping.busy}
      onClick={stop}
    />
  );
}
