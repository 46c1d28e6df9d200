// Which agents use a table: those with a "table." step (top level or inside a map) naming it.
// One that writes to it fills it; one that only queries it reads it.
import { isObject, type JsonValue } from "../spec";

export interface TableUser {
  id: string;
  name: string;
  fills: boolean;
}

interface AgentLike {
  id: string;
  name: string;
  spec: { graph: unknown[] } | null;
}

function tableSteps(steps: readonly unknown[], table: string): string[] {
  return steps.filter(isObject).flatMap((step): string[] => {
    const node = typeof step.node === "string" ? step.node : "";
    const config = isObject(step.config) ? step.config : {};
    const own = node.startsWith("table.") && config.table === table ? [node] : [];
    const inner: JsonValue | undefined = step.graph;
    return [...own, ...(Array.isArray(inner) ? tableSteps(inner, table) : [])];
  });
}

export function tableUsers(table: string, agents: readonly AgentLike[]): TableUser[] {
  return agents.flatMap((agent) => {
    const nodes = tableSteps(agent.spec?.graph ?? [], table);
    if (nodes.length === 0) return [];
    return [{ id: agent.id, name: agent.name, fills: nodes.some((n) => n !== "table.query") }];
  });
}
