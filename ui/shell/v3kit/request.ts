// The one request function of the v3 pages: JSON in and out under the API root, with the box's
// own failure text as the error's message, so a page can show `error.message` as it comes.
import { boxExchange, type BoxFailure, type BoxReply } from "../client";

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

/** The v3 pages' words for a failed exchange; a refusal is worded by the caller's rule. */
export function v3FailureText(
  failure: BoxFailure,
  errorText: (body: unknown, status: number) => string = v3ErrorText,
): string {
  switch (failure.kind) {
    case "refused":
      return errorText(failure.body, failure.status);
    case "unreadable":
      return UNREADABLE_TEXT;
    default:
      // fetch rejects only when no answer came at all; its own text is English and says nothing.
      return UNREACHABLE_TEXT;
  }
}

/**
 * A reply read as `v3Request` reads it: the value (nothing for 204), or the failure thrown as a
 * `V3RequestError` in the caller's words, for the pages that hand a rejection on (a confirmation).
 */
export function v3Value<T = unknown>(
  reply: BoxReply,
  errorText: (body: unknown, status: number) => string = v3ErrorText,
): T | undefined {
  if (!reply.ok) throw new V3RequestError(v3FailureText(reply, errorText), reply.status);
  return (reply.status === 204 ? undefined : reply.value) as T | undefined;
}

interface Exchange {
  status: number;
  value: unknown;
}

async function exchange(
  path: string,
  { metodo, body, errorText = v3ErrorText }: V3RequestOptions,
): Promise<Exchange> {
  const reply = await boxExchange(path, { method: metodo, body, answer: "typed" });
  return { status: reply.status, value: v3Value(reply, errorText) };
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
