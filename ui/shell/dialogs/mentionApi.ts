import { apiFetch, apiUrl } from "../client";
import { entryRows, planMention, rootRows, type MentionRow } from "./mention";

async function getJson(url: string): Promise<unknown> {
  const response = await apiFetch(url);
  if (!response.ok) throw new Error(`status ${response.status}`);
  return response.json();
}

/**
 * The rows for one query, read from the box. Any failure, a refused folder included, lists
 * nothing: the picker is a convenience and the user can always type the path out.
 */
export async function loadMentionRows(query: string): Promise<MentionRow[]> {
  const plan = planMention(query);
  try {
    if (plan.kind === "roots") return rootRows(await getJson(apiUrl("files/roots")), plan.prefix);
    const search = new URLSearchParams({ path: plan.folder });
    return entryRows(await getJson(`${apiUrl("files/browse")}?${search}`), plan.prefix);
  } catch {
    return [];
  }
}
