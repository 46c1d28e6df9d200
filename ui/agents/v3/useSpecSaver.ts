// Changes to one agent's spec from its view, saved at once and one at a time: each change is made
// on the spec the last save left, shown before the box answers and taken back when it refuses.
import { useCallback, useEffect, useRef, useState } from "react";
import type { V3ToastOptions } from "../../shell/v3kit";
import type { AgentRecord } from "../api";
import type { RunsApi } from "../runs/runsApi";
import type { AgentSpec } from "../spec";
import { detalleOr } from "./v3AgentsApi";

export const SAVE_FAILED = "No pude guardar el cambio";

export interface SpecSaver {
  /** The spec as shown: the saved one with the change in flight. */
  spec: AgentSpec | null;
  /** Saves `change` of the current spec; says `ok` once the box took it. */
  change(change: (spec: AgentSpec) => AgentSpec, ok: string): Promise<boolean>;
}

export function useSpecSaver(
  agentId: string,
  saved: AgentSpec | null,
  runs: RunsApi,
  avisa: (text: string, options?: V3ToastOptions) => void,
  onSaved: (record: AgentRecord) => void,
): SpecSaver {
  const [shown, setShown] = useState(saved);
  const latest = useRef(saved);
  const queue = useRef<Promise<unknown>>(Promise.resolve());
  useEffect(() => {
    latest.current = saved;
    setShown(saved);
  }, [saved]);

  const change = useCallback(
    (edit: (spec: AgentSpec) => AgentSpec, ok: string) => {
      const next = queue.current.then(async () => {
        const before = latest.current;
        if (!before) return false;
        const spec = edit(before);
        setShown(spec);
        try {
          const record = await runs.saveSpec(agentId, spec);
          latest.current = record.spec ?? spec;
          onSaved(record);
          avisa(ok, { cls: "ok" });
          return true;
        } catch (error) {
          setShown(latest.current);
          avisa(detalleOr(error, SAVE_FAILED), { cls: "mal" });
          return false;
        }
      });
      queue.current = next;
      return next;
    },
    [agentId, avisa, onSaved, runs],
  );
  return { spec: shown, change };
}
