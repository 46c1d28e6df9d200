// The one request function of the v3 pages: JSON in and out under the API root, with the box's
// own failure text as the error's message, so a page can show `error.message` as it comes.
import { apiFetch, apiUrl } from "../client";

export type V3Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

export interface V3RequestOptions {
  metodo?: V3Method;
  /** Sent as JSON; any value but `undefined` counts as a body. */
  body?: unknown;
  /** How this caller words a refusal; `v3ErrorText` by default. */
  errorText?: (body: unknown, status: number) => string;
}

/** A refused or unreadable answer; `status` is 0 when the box could not be reached. */
export class V3RequestError extends Error {
  readonly status: number;
  constructor(message: string, status: number) {
    super(message);
    this.name = "V3RequestError";
    this.status = status;
  }
}

export const UNREACHABLE_TEXT = "No pude conectar con tu servidor.";
export const UNREADABLE_TEXT = "La respuesta del servidor no se pudo leer.";

/**
 * The text of a refusal: a text `detail`, the first `msg` of a list, else "Error {status}". An
 * object `detail` {code, message} deliberately gives "Error {status}": pages that know the codes
 * translate them themselves.
 */
export function v3ErrorText(body: unknown, status: number): string {
  const value =
    body && typeof body === "object" ? (body as { detail?: unknown }).detail : undefined;
  if (typeof value === "string" && value.trim() !== "") return value;
  if (Array.isArray(value)) {
    const first = value[0] as { msg?: unknown } | undefined;
    if (first && typeof first === "object" && typeof first.msg === "string") return first.msg;
  }
  return `Error ${status}`;
}

/**
 * The integrations pages' refusal text: a text `detail`, else its `message`, else its `code`,
 * else "Error {status}"; these pages have no code table of their own, so the box's words win.
 */
export function integrationsErrorText(body: unknown, status: number): string {
  const value =
    body && typeof body === "object" ? (body as { detail?: unknown }).detail : undefined;
  if (typeof value === "string" && value.trim() !== "") return value;
  if (value && typeof value === "object" && !Array.isArray(value)) {
    const { message, code } = value as { message?: unknown; code?: unknown };
    if (typeof message === "string" && message.trim() !== "") return message;
    if (typeof code === "string" && code.trim() !== "") return code;
  }
  return `Error ${status}`;
}

function parseOrNull(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

interface Exchange {
  status: number;
  value: unknown;
}

async function exchange(
  path: string,
  { metodo, body, errorText = v3ErrorText }: V3RequestOptions,
): Promise<Exchange> {
  const hasBody = body !== undefined;
  const init: RequestInit = { method: metodo ?? (hasBody ? "POST" : "GET") };
  if (hasBody) {
    init.headers = { "Content-Type": "application/json" };
    init.body = JSON.stringify(body);
  }
  let response: Response;
  try {
    response = await apiFetch(apiUrl(path), init);
  } catch {
    // fetch rejects only when no answer came at all; its own text is English and says nothing.
    throw new V3RequestError(UNREACHABLE_TEXT, 0);
  }
  const { status } = response;
  if (!response.ok) {
    const text = await response.text().catch(() => "");
    throw new V3RequestError(errorText(parseOrNull(text), status), status);
  }
  if (status === 204) return { status, value: undefined };
  const type = response.headers.get("Content-Type") ?? "";
  let text: string;
  try {
    text = await response.text();
  } catch {
    throw new V3RequestError(UNREADABLE_TEXT, status);
  }
  if (!type.toLowerCase().includes("json")) return { status, value: text };
  try {
    return { status, value: JSON.parse(text) as unknown };
  } catch {
    // A JSON answer that does not parse must not pass for "no value".
    throw new V3RequestError(UNREADABLE_TEXT, status);
  }
}

/**
 * Sends one request to `apiBase` + path and gives the parsed answer: nothing for 204, the JSON
 * when the answer says it is JSON, else its text. The type parameter only names what the caller
 * expects and nothing checks it: a caller that uses the answer's fields reads it with its area's
 * parser instead, through `v3Read`.
 */
export async function v3Request<T = unknown>(
  path: string,
  options: V3RequestOptions = {},
): Promise<T | undefined> {
  return (await exchange(path, options)).value as T | undefined;
}

/**
 * `v3Request` with the answer read by the caller's parser, which gives null for an answer of
 * another shape: that answer fails like an unreadable one, so a page never works on half a reply.
 */
export async function v3Read<T>(
  path: string,
  read: (answer: unknown) => T | null,
  options: V3RequestOptions = {},
): Promise<T> {
  const { status, value } = await exchange(path, options);
  const parsed = read(value);
  if (parsed === null) throw new V3RequestError(UNREADABLE_TEXT, status);
  return parsed;
}
