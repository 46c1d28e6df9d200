// The v3 versions tab: the last 12 versions with who made them, what changed against the version
// before (as YAML, the unchanged stretches folded) and a way back to any older one.
import { useEffect, useState } from "react";
import { V3Button, V3Card, V3Row } from "../../../shell/v3kit";
import type { AgentRecord } from "../../api";
import { foldedLineDiff, foldedLineText, type FoldedLine } from "../lineDiff";
import type { SpecVersion } from "../records";
import { authorLabel, runStartText } from "../rules";
import type { RunsApi } from "../runsApi";
import { useAgentVersions } from "../useAgentVersions";

export const V3_VERSIONS_SHOWN = 12;
// js-yaml comes with the editor's chunk, on demand.
const loadYaml = () => import("../../yaml");

const NO_VERSIONS: SpecVersion[] = [];

const LINE_STYLE = {
  "+": { background: "rgba(34,197,94,.12)" },
  "-": { background: "rgba(239,68,68,.12)" },
  " ": {},
} as const;

function VersionDiff({ older, selected }: { older: SpecVersion; selected: SpecVersion }) {
  const [lines, setLines] = useState<FoldedLine[] | null>(null);
  useEffect(() => {
    let live = true;
    void loadYaml().then(({ dumpVersionYaml }) => {
      if (live) setLines(foldedLineDiff(dumpVersionYaml(older.raw), dumpVersionYaml(selected.raw)));
    });
    return () => {
      live = false;
    };
  }, [older, selected]);
  const title = `Qué cambió de la v${older.version} a la v${selected.version}`;
  return (
    <div className="cf-row stack" role="group" aria-label={title}>
      <div className="cf-row-t">{title}</div>
      <pre className="cf-mono" style={{ whiteSpace: "pre-wrap", fontSize: 12 }}>
        {(lines ?? []).map((line, i) => (
          <div key={i} style={LINE_STYLE[line.sign]}>
            {foldedLineText(line)}
          </div>
        ))}
      </pre>
    </div>
  );
}

export interface V3VersionsProps {
  agentId: string;
  api: RunsApi;
  avisa(text: string): void;
  onRestored?(record: AgentRecord): void;
  /** The agent's `updated_at`: another version saved elsewhere reads the list again. */
  revision?: string;
}

export function V3Versions({ agentId, api, revision, avisa, onRestored }: V3VersionsProps) {
  const [selected, setSelected] = useState<number | null>(null);
  const read = useAgentVersions(agentId, api, revision);
  const { listed, readAgain } = read;
  const versions = read.error ? NO_VERSIONS : read.versions.slice(0, V3_VERSIONS_SHOWN);
  useEffect(() => {
    if (listed) setSelected(listed[0]?.version ?? null);
  }, [listed]);

  const restore = (version: SpecVersion) => {
    if (!version.spec) return;
    api.saveSpec(agentId, version.spec).then(
      (record) => {
        avisa(`Volví a la v${version.version} · la anterior quedó guardada`);
        onRestored?.(record);
        readAgain();
      },
      (error: unknown) =>
        avisa(error instanceof Error ? error.message : "No pude volver a esa versión"),
    );
  };

  const index = versions.findIndex((v) => v.version === selected);
  const current = versions[index];
  const older = index >= 0 ? versions[index + 1] : undefined;
  return (
    <V3Card h="Versiones">
      {versions.map((version, i) => (
        <div
          key={version.version}
          role="button"
          tabIndex={0}
          aria-pressed={version.version === selected}
          aria-label={`Versión ${version.version}`}
          onClick={() => setSelected(version.version)}
          onKeyDown={(e) => {
            if (e.key === "Enter" || e.key === " ") setSelected(version.version);
          }}
        >
          <V3Row
            t={`v${version.version} · ${authorLabel(version.created_by)}`}
            d={
              i === 0
                ? `Actual · ${runStartText(version.created_at)}`
                : runStartText(version.created_at)
            }
            insignia={i === 0 ? { t: "En uso", tono: "ok" } : undefined}
          >
            {i > 0 && version.spec && (
              <V3Button t="Volver a esta" onClick={() => restore(version)} />
            )}
          </V3Row>
        </div>
      ))}
      {current &&
        (older ? (
          <VersionDiff older={older} selected={current} />
        ) : (
          <V3Row t="Es la primera versión." />
        ))}
    </V3Card>
  );
}
