// The classic learned panel's calls to the nightly processing, under the API root.
import { apiFetch, boxExchange, detailText, type BoxFailure, type Fetcher } from "../shell/client";
import { readLearned, readSuggestion, type Learned, type PersonalitySuggestion } from "./learned";

/** The exchange's reply with the classic panel's words for a failure beside it. */
export type Call<T> = { ok: true; value: T } | (BoxFailure & { text: string });

const UNREACHABLE = "No se pudo conectar con tu servidor.";

async function call(request: Fetcher, path: string, body?: unknown): Promise<Call<unknown>> {
  const reply = await boxExchange(path, { body, request, init: { cache: "no-store" } });
  if (reply.ok) return reply;
  const text =
    reply.kind === "refused"
      ? (detailText(reply.body) ?? `Error ${reply.status}`)
      : reply.kind === "unreadable"
        ? `Error ${reply.status}`
        : UNREACHABLE;
  return { ...reply, text };
}

/** The latest nightly report, as the box lists it. */
export const loadLastReport = (request: Fetcher = apiFetch) => call(request, "nce/reports?limit=1");

export async function loadLearned(
  days: number,
  request: Fetcher = apiFetch,
): Promise<Call<Learned>> {
  const [patterns, digest] = await Promise.all([
    call(request, `nce/patterns?days=${days}`),
    call(request, `nce/digest?days=${days}`),
  ]);
  if (!patterns.ok) return patterns;
  if (!digest.ok) return digest;
  return { ok: true, value: readLearned(patterns.value, digest.value) };
}

export async function loadSuggestion(
  request: Fetcher = apiFetch,
): Promise<PersonalitySuggestion | null> {
  const answer = await call(request, "nce/personality-suggestion");
  return answer.ok ? readSuggestion(answer.value) : null;
}

export const answerSuggestion = (
  action: "apply" | "dismiss",
  reportDate: string,
  request: Fetcher = apiFetch,
) => call(request, `nce/personality-suggestion/${action}`, { report_date: reportDate });

export async function triggerRun(request: Fetcher = apiFetch): Promise<Call<string | null>> {
  const answer = await call(request, "nce/admin/trigger", {});
  if (!answer.ok) return answer;
  const value = answer.value as { queued?: unknown; task_id?: unknown } | null;
  return {
    ok: true,
    value: value?.queued === true && typeof value.task_id === "string" ? value.task_id : null,
  };
}

export async function backfill(
  from: string,
  to: string,
  request: Fetcher = apiFetch,
): Promise<Call<number>> {
  const answer = await call(request, "nce/admin/backfill", {
    from_date: from,
    to_date: to,
    force: true,
  });
  if (!answer.ok) return answer;
  const queued = (answer.value as { queued_count?: unknown } | null)?.queued_count;
  return { ok: true, value: typeof queued === "number" ? queued : 0 };
}
