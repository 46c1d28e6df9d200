// "Cómo funciona": the recipe (or its YAML) and the rules the owner sets without touching it:
// priority, when to ask before acting, how long a question waits, and the hours it may run.
import { useEffect, useState } from "react";
import { V3Button, V3Card, V3Explain, V3Row, V3Segmented } from "../../shell/v3kit";
import type { AgentSpec, JsonObject } from "../spec";
import type { AgentsKit } from "./AgentsPage";
import { buildRecipe } from "./recipe";
import { RecipeView } from "./RecipeView";
import type { SpecSaver } from "./useSpecSaver";

// js-yaml comes with the editor's chunk, on demand.
const loadYaml = () => import("../yaml");

type Priority = "batch" | "notify" | "interactive";
type Approval = "on_effect" | "first_run" | "none";
type Expiry = "1" | "24" | "72";

const PRIORITIES = [
  ["batch", "Baja"],
  ["notify", "Normal"],
  ["interactive", "Alta"],
] as const;
const APPROVALS = [
  ["on_effect", "Siempre"],
  ["first_run", "La primera vez"],
  ["none", "Nunca"],
] as const;
const EXPIRIES = [
  ["1", "1 h"],
  ["24", "24 h"],
  ["72", "3 días"],
] as const;

const labelOf = (options: readonly (readonly [string, string])[], value: string) =>
  options.find(([v]) => v === value)?.[1] ?? value;

/**
 * The approval choice a policy shows. "always" shows as "Siempre"; since choosing the shown
 * choice again saves nothing, such a policy keeps its stricter value until another is chosen.
 */
export function shownApproval(policy: JsonObject): Approval {
  const value = policy.approval;
  if (value === "always" || value === "on_effect") return "on_effect";
  if (value === "first_run") return "first_run";
  return "none";
}

const withPolicy = (spec: AgentSpec, key: string, value: string | number): AgentSpec => ({
  ...spec,
  policy: { ...(spec.policy ?? {}), [key]: value },
});

export function ViewHow({ kit, saver }: { kit: AgentsKit; saver: SpecSaver }) {
  const [asYaml, setAsYaml] = useState(false);
  const [yaml, setYaml] = useState("");
  const spec = saver.spec;
  useEffect(() => {
    if (!asYaml || !spec) return undefined;
    let live = true;
    void loadYaml().then(({ dumpVersionYaml }) => live && setYaml(dumpVersionYaml(spec)));
    return () => {
      live = false;
    };
  }, [asYaml, spec]);
  if (!spec) return <p className="ag3-note">Este agente todavía no tiene receta.</p>;

  const policy = spec.policy ?? {};
  const priority = (
    PRIORITIES.some(([v]) => v === policy.priority) ? policy.priority : "notify"
  ) as Priority;
  const hours = String(policy.approval_timeout_hours ?? 72);
  const expiry = (EXPIRIES.some(([v]) => v === hours) ? hours : "72") as Expiry;
  const window = typeof policy.window === "string" && policy.window !== "" ? policy.window : "";

  return (
    <>
      <V3Card
        h="Así trabaja este agente, paso por paso."
        hint={
          <V3Button
            t={asYaml ? "Ver como receta" : "Ver como YAML"}
            tipo="text"
            onClick={() => setAsYaml((now) => !now)}
          />
        }
      >
        {asYaml ? (
          <pre className="cf-mono ag3-yaml">{yaml}</pre>
        ) : (
          <RecipeView
            recipe={buildRecipe(spec, kit.catalog.tipos, kit.catalog.tools, kit.agente)}
            agente={kit.agente}
          />
        )}
      </V3Card>
      <V3Card h="Prioridad">
        <V3Row t="Prioridad">
          <V3Segmented
            valor={priority}
            opciones={PRIORITIES}
            onChange={(value) =>
              void saver.change(
                (s) => withPolicy(s, "priority", value),
                `Prioridad ${labelOf(PRIORITIES, value).toLowerCase()}`,
              )
            }
          />
        </V3Row>
      </V3Card>
      <V3Card h="Lo que sale de tu casa">
        <V3Row t="Pedirte aprobación antes de hacerlo:">
          <V3Segmented
            valor={shownApproval(policy)}
            opciones={APPROVALS}
            onChange={(value) =>
              void saver.change(
                (s) => withPolicy(s, "approval", value),
                value === "none"
                  ? "Ya no te pido aprobación"
                  : `Te pido aprobación: ${labelOf(APPROVALS, value).toLowerCase()}`,
              )
            }
          />
        </V3Row>
        <V3Row t="Si no respondes, caduca en:">
          <V3Segmented
            valor={expiry}
            opciones={EXPIRIES}
            onChange={(value) =>
              void saver.change(
                (s) => withPolicy(s, "approval_timeout_hours", Number(value)),
                `Caduca en ${labelOf(EXPIRIES, value)}`,
              )
            }
          />
        </V3Row>
        {!kit.features.includes("policy_approval") && (
          <V3Explain>
            Tu caja todavía no se detiene a preguntarte: actualízala para que esto se cumpla.
          </V3Explain>
        )}
      </V3Card>
      <V3Card h="Horario permitido">
        <V3Row
          t={window ? window.replace("-", " – ") : "A cualquier hora"}
          d={window ? "Fuera de ese horario espera." : undefined}
        />
      </V3Card>
    </>
  );
}
