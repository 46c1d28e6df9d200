// The classic versions of an agent's spec: pick two to compare (A the second newest, B the newest
// by default) and bring an older one back as a new version.
import { useEffect, useMemo, useState } from "react";
import type { AgentRecord } from "../../api";
import { canonicalJson, lineDiff } from "../lineDiff";
import type { SpecVersion } from "../records";
import { runStartText } from "../rules";
import type { RunsApi } from "../runsApi";
import { useAgentVersions } from "../useAgentVersions";
import { DiffView } from "./DiffView";

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface VersionsViewProps {
  agentId: string;
  api: RunsApi;
  /** The agent after a restore saved a new version. */
  onRestored?(record: AgentRecord): void;
  /** The agent's `updated_at`: another version saved elsewhere reads the list again. */
  revision?: string;
}

export function VersionsView({ agentId, api, revision, onRestored }: VersionsViewProps) {
  const [pick, setPick] = useState<{ a: number | null; b: number | null }>({ a: null, b: null });
  const [said, setSaid] = useState("");
  const { versions, listed, error, readAgain } = useAgentVersions(agentId, api, revision);
  useEffect(() => {
    if (listed) setPick({ a: listed[1]?.version ?? null, b: listed[0]?.version ?? null });
  }, [listed]);
  const failure = error ? message(error) : "";

  const a = versions.find((v) => v.version === pick.a);
  const b = versions.find((v) => v.version === pick.b);
  const diff = useMemo(
    () => (a && b ? lineDiff(canonicalJson(a.raw), canonicalJson(b.raw)) : null),
    [a, b],
  );

  const restore = (version: SpecVersion) => {
    if (!version.spec) return;
    api.saveSpec(agentId, version.spec).then(
      (record) => {
        setSaid(
          `Restaurada la v${version.version} como versión nueva (ahora ${record.spec ? "vigente" : "guardada"}).`,
        );
        onRestored?.(record);
        readAgain();
      },
      (error: unknown) => setSaid(message(error)),
    );
  };
  const shown = said || failure;

  if (versions.length === 0)
    return <p className="text-sm">{shown || "Sin versiones registradas."}</p>;
  return (
    <section aria-label="Versiones" className="space-y-2">
      <p className="text-sm font-medium">Versiones ({versions.length})</p>
      {shown && <p className="text-sm">{shown}</p>}
      <ul className="space-y-1">
        {versions.map((version, i) => (
          <li
            key={version.version}
            className="flex flex-wrap items-center gap-2 text-sm"
            aria-label={`Versión ${version.version}`}
          >
            <span className="font-mono">v{version.version}</span>
            <span className="text-xs">{runStartText(version.created_at)}</span>
            <span className="text-xs opacity-70">{version.created_by}</span>
            {i === 0 && (
              <span className="rounded bg-green-500/15 px-1 text-xs text-vel-success">vigente</span>
            )}
            <button
              type="button"
              className="rounded border px-1 text-xs"
              aria-pressed={pick.a === version.version}
              onClick={() => setPick((p) => ({ ...p, a: version.version }))}
            >
              A
            </button>
            <button
              type="button"
              className="rounded border px-1 text-xs"
              aria-pressed={pick.b === version.version}
              onClick={() => setPick((p) => ({ ...p, b: version.version }))}
            >
              B
            </button>
            {i > 0 && version.spec && (
              <button
                type="button"
                className="rounded border px-1 text-xs"
                onClick={() => restore(version)}
              >
                Volver a esta versión
              </button>
            )}
          </li>
        ))}
      </ul>
      {diff && a && b && (
        <div>
          <p className="text-sm font-medium">
            Diff v{a.version} → v{b.version}
          </p>
          <DiffView diff={diff} label={`Diff v${a.version} → v${b.version}`} />
        </div>
      )}
    </section>
  );
}
