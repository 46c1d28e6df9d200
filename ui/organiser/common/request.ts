// The organiser's calls to the box: the box exchange's reply with the box's own text beside a
// failure, when it gave one (status 0 when the box could not be reached).
import {
  apiFetch,
  boxExchange,
  detailText,
  type BoxFailure,
  type BoxReply,
} from "../../shell/client";
import type { Fetcher } from "../../shell/client";

export type { Fetcher };

export type BoxResult<T> = { ok: true; value: T } | (BoxFailure & { text: string | null });

/** The organiser's wording of a reply: a refusal's `detail`, nothing for the other failures. */
export function organiserReply<T>(reply: BoxReply<T>): BoxResult<T> {
  if (reply.ok) return reply;
  return { ...reply, text: reply.kind === "refused" ? detailText(reply.body) : null };
}

export async function callBox(
  request: Fetcher,
  method: string,
  path: string,
  body?: unknown,
): Promise<BoxResult<unknown>> {
  return organiserReply(await boxExchange(path, { method, body, request }));
}

export const defaultFetcher: Fetcher = apiFetch;
