import { boxExchange } from "../client";
import { entryRows, planMention, rootRows, type MentionRow } from "./mention";

/**
 * The rows for one query, read from the box. Any failure, a refused folder included, lists
 * nothing: the picker is a convenience and the user can always type the path out.
 */
export async function loadMentionRows(query: string): Promise<MentionRow[]> {
  const plan = planMention(query);
  if (plan.kind === "roots") {
    const reply = await boxExchange("files/roots");
    return reply.ok ? rootRows(reply.value, plan.prefix) : [];
  }
  const reply = await boxExchange(`files/browse?${new URLSearchParams({ path: plan.folder })}`);
  return reply.ok ? entryRows(reply.value, plan.prefix) : [];
}
