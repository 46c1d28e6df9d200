// The one way to call the box: a path under the API root, a method, a JSON or form body and the
// request function, ending in one reply whose failures are values. Nothing here throws: a box that
// cannot be reached, a call aborted on the way, a refusal and an answer that is not JSON (an HTML
// error page, a proxy's text) all reach the caller as a failure it can word in its design's terms.
import { apiUrl } from "./addresses";
import { apiFetch } from "./http";

/** A request function: `apiFetch`, `kioskFetch`, plain `fetch` for the preauthorised calls, or a test's. */
export type Fetcher = (url: string, init?: RequestInit) => Promise<Response>;

/** The request function of the calls that carry no credential (the public and preauthorised ones). */
export const plainFetch: Fetcher = (url, init) => fetch(url, init);

export interface BoxCall {
  /** GET without a body, POST with one, unless given. */
  method?: string;
  /** Sent as JSON with "Content-Type: application/json"; any value but `undefined` is a body. */
  body?: unknown;
  /** Sent as multipart; the browser writes its own Content-Type with the boundary. */
  form?: FormData;
  /** Merged over the JSON content type, so a caller can send it on a GET too. */
  headers?: Record<string, string>;
  signal?: AbortSignal;
  request?: Fetcher;
  /** The request as a caller already wrote it (its body JSON text); the fields above go over it. */
  init?: RequestInit;
  /**
   * How a success's body is read: as JSON whatever its type (the default; an empty body is null),
   * as `"text"` itself, or `"typed"`: JSON when its Content-Type says so (and then it must parse),
   * else its text.
   */
  answer?: "json" | "text" | "typed";
}

/** The box refused: `body` is its parsed JSON answer (null when it was not JSON), `raw` its text. */
export interface Refused {
  ok: false;
  kind: "refused";
  status: number;
  body: unknown;
  raw: string;
}

/** A success whose body is not JSON: an HTML page, a truncated answer, a proxy's own text. */
export interface Unreadable {
  ok: false;
  kind: "unreadable";
  status: number;
  raw: string;
}

/** No answer came at all. */
export interface Unreachable {
  ok: false;
  kind: "unreachable";
  status: 0;
}

/** The caller's signal ended the call first. */
export interface Aborted {
  ok: false;
  kind: "aborted";
  status: 0;
}

export type BoxFailure = Refused | Unreadable | Unreachable | Aborted;

/** A success: the parsed answer, null for an empty body (a 204, an action with nothing to say). */
export interface Answered<T = unknown> {
  ok: true;
  status: number;
  value: T;
}

export type BoxReply<T = unknown> = Answered<T> | BoxFailure;

function parsed(text: string): { json: true; value: unknown } | { json: false } {
  try {
    return { json: true, value: JSON.parse(text) as unknown };
  } catch {
    return { json: false };
  }
}

function requestInit(call: BoxCall): RequestInit {
  const hasBody = call.body !== undefined;
  const init: RequestInit = {
    ...call.init,
    method: call.method ?? call.init?.method ?? (hasBody || call.form ? "POST" : "GET"),
  };
  const headers: Record<string, string> = {};
  if (call.form) init.body = call.form;
  else if (hasBody) {
    headers["Content-Type"] = "application/json";
    init.body = JSON.stringify(call.body);
  }
  Object.assign(headers, call.headers);
  if (call.init?.headers) {
    // The caller's own headers keep their form; ours go over them.
    const merged = new Headers(call.init.headers);
    for (const [name, value] of Object.entries(headers)) merged.set(name, value);
    init.headers = merged;
  } else if (Object.keys(headers).length > 0) init.headers = headers;
  if (call.signal) init.signal = call.signal;
  return init;
}

const isAbort = (error: unknown, signal: AbortSignal | undefined) =>
  signal?.aborted === true || (error instanceof DOMException && error.name === "AbortError");

/** Sends one call to the box and reads its answer; never throws. */
export async function boxExchange<T = unknown>(
  path: string,
  call: BoxCall = {},
): Promise<BoxReply<T>> {
  const request = call.request ?? apiFetch;
  let response: Response;
  let text: string;
  try {
    response = await request(apiUrl(path), requestInit(call));
    // 204 has no body to read; some request functions in tests give one that cannot be read.
    text = response.status === 204 ? "" : await response.text();
  } catch (error) {
    if (isAbort(error, call.signal)) return { ok: false, kind: "aborted", status: 0 };
    return { ok: false, kind: "unreachable", status: 0 };
  }
  const { status } = response;
  const reading = text === "" ? ({ json: true, value: null } as const) : parsed(text);
  if (!response.ok) {
    return {
      ok: false,
      kind: "refused",
      status,
      body: reading.json ? reading.value : null,
      raw: text,
    };
  }
  if (call.answer === "text") return { ok: true, status, value: text as T };
  if (status === 204) return { ok: true, status, value: null as T };
  const typedText =
    call.answer === "typed" &&
    !(response.headers.get("Content-Type") ?? "").toLowerCase().includes("json");
  if (typedText) return { ok: true, status, value: text as T };
  if (!reading.json || (call.answer === "typed" && text === "")) {
    return { ok: false, kind: "unreadable", status, raw: text };
  }
  return { ok: true, status, value: reading.value as T };
}

/**
 * A success read by the caller's parser, which gives null for an answer of another shape: that
 * answer fails as an unreadable one, so a screen never works on half a reply.
 */
export function readReply<T>(reply: BoxReply, read: (value: unknown) => T | null): BoxReply<T> {
  if (!reply.ok) return reply;
  const value = read(reply.value);
  if (value === null) return { ok: false, kind: "unreadable", status: reply.status, raw: "" };
  return { ok: true, status: reply.status, value };
}
