// The v3 approvals page: one card per run waiting across agents, in the form its pending input
// calls for, items that can be left out one by one, and the approvals that expired unanswered.
import { useState } from "react";
import { useBusyAction } from "../../../shell/kit";
import { V3Badge, V3Button, V3Card, V3Explain, V3Loading, V3Row } from "../../../shell/v3kit";
import type { AgentRecord } from "../../api";
import type { NodeType } from "../../kinds";
import { isObject } from "../../spec";
import {
  approvalCard,
  approvalSubtitle,
  approvalToast,
  guardedStep,
  itemsTitle,
  leavesHome,
  v3ApproveBody,
  type ApprovalCard,
} from "../approvals";
import type { AgentRun } from "../records";
import { isExpiredV3, runStartText } from "../rules";
import type { RunsApi } from "../runsApi";
import { useAllUsage, useCancelledRuns, useWaitingRuns } from "../usePoll";

export const V3_CANCELLED_LIMIT = 30;
const EXPIRED_SHOWN = 5;

/** The recipe texts an agent's spec carries, by step id. */
function recipeTexts(agent: AgentRecord | undefined): Record<string, string> {
  const receta = agent?.spec?.metadata.annotations;
  const text = isObject(receta) ? receta.receta : undefined;
  if (typeof text !== "string") return {};
  try {
    const parsed: unknown = JSON.parse(text);
    return isObject(parsed)
      ? Object.fromEntries(
          Object.entries(parsed).filter((e): e is [string, string] => typeof e[1] === "string"),
        )
      : {};
  } catch {
    return {};
  }
}

function stepReachesOutside(
  agent: AgentRecord | undefined,
  stepId: string,
  types: NodeType[],
): boolean {
  const step = agent?.spec?.graph.find((s) => s.id === stepId);
  return step ? types.some((t) => t.name === step.node && t.effect) : false;
}

interface CardProps {
  run: AgentRun;
  card: ApprovalCard;
  subtitle: string;
  outside: boolean;
  onAnswer(approved: boolean, excluded: number[]): Promise<void>;
}

function ApprovalCardView({ run, card, subtitle, outside, onAnswer }: CardProps) {
  const [excluded, setExcluded] = useState<Set<number>>(new Set());
  const answering = useBusyAction();
  const { busy } = answering;
  const items = card.kind === "items" ? card.items : [];
  const included = items.length - excluded.size;
  const title = card.kind === "items" ? itemsTitle(run.agent_name, included) : card.title;
  const answer = (approved: boolean) => {
    void answering.run(() => onAnswer(approved, [...excluded]));
  };
  const toggle = (i: number) =>
    setExcluded((all) => {
      const next = new Set(all);
      if (next.has(i)) next.delete(i);
      else next.add(i);
      return next;
    });
  return (
    <V3Card
      h={title}
      hint={subtitle}
      insignia={outside ? { t: "Sale de tu casa", tono: "atento" } : undefined}
    >
      {card.kind === "items" &&
        items.map((item, i) => (
          <V3Row
            key={i}
            t={item.recipient ? `Para ${item.recipient}` : `Mensaje ${i + 1}`}
            d={excluded.has(i) ? <s>{item.text}</s> : item.text}
          >
            <V3Button t={excluded.has(i) ? "Incluir" : "No mandar"} onClick={() => toggle(i)} />
          </V3Row>
        ))}
      {card.kind !== "items" &&
        card.entries.map((entry) => (
          <V3Row
            key={entry.key}
            t={entry.key}
            d={<span style={{ whiteSpace: "pre-wrap" }}>{entry.text}</span>}
          />
        ))}
      <div className="cf-row">
        <V3Button
          t={outside || card.kind === "items" ? "Aprobar y mandar" : "Aprobar"}
          tipo="primary"
          disabled={busy || (card.kind === "items" && items.length > 0 && included === 0)}
          onClick={() => answer(true)}
        />
        <V3Button t="No mandar nada" disabled={busy} onClick={() => answer(false)} />
      </div>
    </V3Card>
  );
}

export interface V3ApprovalsProps {
  api: RunsApi;
  avisa(text: string): void;
  /** The agents as the page has them: their timeouts, specs and recipe texts. */
  agents?: AgentRecord[];
  nodeTypes?: NodeType[];
  /** The clock, for the hours left. */
  now?: () => number;
}

export function V3Approvals({
  api,
  avisa,
  agents = [],
  nodeTypes = [],
  now = Date.now,
}: V3ApprovalsProps) {
  const waiting = useWaitingRuns(api);
  const cancelled = useCancelledRuns(api, V3_CANCELLED_LIMIT, null);
  const usage = useAllUsage(api);
  const features = usage.data?.features ?? [];
  const byId = new Map(agents.map((a) => [a.id, a]));
  const runs = waiting.data ?? [];
  const expired = (cancelled.data ?? []).filter(isExpiredV3).slice(0, EXPIRED_SHOWN);

  const answer = async (run: AgentRun, approved: boolean, excluded: number[]) => {
    try {
      const after = await api.approveV3(run.agent_id, run.id, v3ApproveBody(approved, excluded));
      avisa(approvalToast(run.agent_name, approved, approved && excluded.length > 0, after.status));
    } catch {
      avisa("No pude responder esa aprobación");
    }
    waiting.reload();
    cancelled.reload();
  };

  // The card's form depends on the box's features: wait for them (or their failure) first.
  if (
    (waiting.data === null && waiting.error === null) ||
    (usage.data === null && usage.error === null)
  )
    return <V3Loading />;
  return (
    <div className="space-y-3">
      {runs.length === 0 ? (
        <V3Card h="Nada esperando tu aprobación.">
          <V3Explain>
            Cuando un agente quiera hacer algo fuera de tu casa, te lo pregunto aquí.
          </V3Explain>
        </V3Card>
      ) : (
        runs.map((run) => {
          const agent = byId.get(run.agent_id);
          const texts = recipeTexts(agent);
          const card = approvalCard(run, { features, stepText: (id) => texts[id] });
          const timeout =
            typeof agent?.approval_timeout_hours === "number" ? agent.approval_timeout_hours : null;
          return (
            <ApprovalCardView
              key={run.id}
              run={run}
              card={card}
              subtitle={approvalSubtitle(run, timeout, now())}
              outside={leavesHome(run, stepReachesOutside(agent, guardedStep(run), nodeTypes))}
              onAnswer={(approved, excluded) => answer(run, approved, excluded)}
            />
          );
        })
      )}
      {expired.length > 0 && (
        <V3Card h="Caducadas">
          {expired.map((run) => (
            <V3Row
              key={run.id}
              t={`«${run.agent_name}» esperaba tu aprobación`}
              d={`Venció ${runStartText(run.cancelled_at || run.finished_at)} sin respuesta · no hizo nada`}
            >
              <V3Badge t="Caducada" />
            </V3Row>
          ))}
        </V3Card>
      )}
    </div>
  );
}
