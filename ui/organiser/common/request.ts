// The organiser's one way to the box: a JSON call under the API root whose failure is a value
// with the status (0 when the box could not be reached) and the box's own text when it gave one.
import { apiFetch, apiUrl, detailText } from "../../shell/client";

export type Fetcher = (url: string, init?: RequestInit) => Promise<Response>;

export type BoxResult<T> =
  { ok: true; value: T } | { ok: false; status: number; text: string | null };

export async function callBox(
  request: Fetcher,
  method: string,
  path: string,
  body?: unknown,
): Promise<BoxResult<unknown>> {
  let response: Response;
  try {
    response = await request(apiUrl(path), {
      method,
      headers: body === undefined ? undefined : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  } catch {
    return { ok: false, status: 0, text: null };
  }
  const raw = await response.text().catch(() => "");
  let parsed: unknown = null;
  if (raw !== "") {
    try {
      parsed = JSON.parse(raw);
    } catch {
      parsed = raw;
    }
  }
  if (!response.ok) return { ok: false, status: response.status, text: detailText(parsed) };
  return { ok: true, value: parsed };
}

export const defaultFetcher: Fetcher = apiFetch;
