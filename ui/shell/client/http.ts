// Authenticated requests to the box: the bearer token and workspace on the box's own origin only,
// one shared refresh for the whole page, one retry after a 401, and sign-out on a blocked device.
import { apiUrl, isBoxUrl } from "./addresses";
import { DEFAULT_TIMEOUT_MS } from "./config";
import { deviceHeaders } from "./device";
import {
  clearSession,
  getAccessToken,
  getRefreshRotation,
  getRefreshToken,
  getWorkspaceId,
  persistSession,
  setAccessToken,
  setRefreshTokenOnly,
  setWorkspaceIdOnly,
} from "./session";

export type RefreshResult =
  { ok: true; data: Record<string, unknown> } | { ok: false; status: number };

/** The text of a failure's `detail`: a text, an object's `message`, or a list's first `msg`. */
export function detailText(body: unknown): string | null {
  if (!body || typeof body !== "object") return null;
  const value = (body as { detail?: unknown }).detail;
  if (typeof value === "string") return value;
  if (Array.isArray(value)) {
    const first = value[0] as { msg?: unknown } | undefined;
    return typeof first?.msg === "string" ? first.msg : null;
  }
  if (value && typeof value === "object") {
    const message = (value as { message?: unknown }).message;
    return typeof message === "string" ? message : null;
  }
  return null;
}

/** The failure's code: the one inside `detail`, else a top-level `code`. */
export function detailCode(body: unknown): string | null {
  if (!body || typeof body !== "object") return null;
  const inner = (body as { detail?: unknown }).detail;
  if (inner && typeof inner === "object" && !Array.isArray(inner)) {
    const code = (inner as { code?: unknown }).code;
    if (typeof code === "string") return code;
  }
  const top = (body as { code?: unknown }).code;
  return typeof top === "string" ? top : null;
}

let onLoggedOut: (() => void) | null = null;

/** Registers what runs when the session ends from outside (refused refresh, blocked device). */
export function setOnLoggedOut(callback: (() => void) | null): void {
  onLoggedOut = callback;
}

let inFlight: Promise<RefreshResult> | null = null;

async function doRefresh(timeoutMs: number): Promise<RefreshResult> {
  const token = getRefreshToken();
  if (!token) return { ok: false, status: 401 };
  const headers: Record<string, string> = {
    "Content-Type": "application/json",
    ...(await deviceHeaders()),
  };
  if (getRefreshRotation()) headers["X-Refresh-Rotation"] = "1";
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await fetch(apiUrl("auth/refresh"), {
      method: "POST",
      headers,
      body: JSON.stringify({ refresh_token: token }),
      signal: controller.signal,
    });
    if (!response.ok) {
      if (response.status === 401 || response.status === 403) await clearSession();
      return { ok: false, status: response.status };
    }
    const data = (await response.json()) as Record<string, unknown>;
    if (typeof data.access_token === "string") setAccessToken(data.access_token);
    if (typeof data.refresh_token === "string" && data.refresh_token !== "") {
      setRefreshTokenOnly(data.refresh_token);
    }
    const workspace = data.workspace as { id?: unknown } | null | undefined;
    if (typeof workspace?.id === "string") setWorkspaceIdOnly(workspace.id);
    await persistSession();
    return { ok: true, data };
  } catch {
    return { ok: false, status: 0 };
  } finally {
    clearTimeout(timer);
  }
}

/** Renews the access token; overlapping callers share the one request in flight. */
export function refreshSession(timeoutMs = DEFAULT_TIMEOUT_MS): Promise<RefreshResult> {
  if (!inFlight) {
    inFlight = doRefresh(timeoutMs).finally(() => {
      inFlight = null;
    });
  }
  return inFlight;
}

/** A new access token, or null; a refused refresh ends the session through the callback. */
export async function refreshAccessToken(): Promise<string | null> {
  const result = await refreshSession();
  if (result.ok) return getAccessToken();
  if (result.status === 401 || result.status === 403) onLoggedOut?.();
  return null;
}

const CREDENTIAL_HEADERS = [
  "Authorization",
  "X-Workspace-ID",
  "X-Device-Id",
  "X-Device-Platform",
  "X-Device-Name",
  "X-Device-Trust",
];

/** Removes every header that identifies the user or this device, for a URL off the box. */
export function withoutCredentials(headers: Headers): Headers {
  for (const name of CREDENTIAL_HEADERS) headers.delete(name);
  return headers;
}

function withCredentials(url: string, init: RequestInit, token: string | null): RequestInit {
  const headers = new Headers(init.headers);
  if (!isBoxUrl(url)) return { ...init, headers: withoutCredentials(headers) };
  if (token) headers.set("Authorization", `Bearer ${token}`);
  const workspace = getWorkspaceId();
  if (workspace) headers.set("X-Workspace-ID", workspace);
  return { ...init, headers };
}

/**
 * The authenticated request most screens use. It never throws for an HTTP status: the caller
 * reads the response. A body that is a stream cannot be sent twice, so its 401 is not retried.
 */
export async function apiFetch(url: string, init: RequestInit = {}): Promise<Response> {
  let response = await fetch(url, withCredentials(url, init, getAccessToken()));
  const retryable = !(init.body instanceof ReadableStream);
  if (
    response.status === 401 &&
    retryable &&
    isBoxUrl(url) &&
    (getAccessToken() || getRefreshToken())
  ) {
    const token = await refreshAccessToken();
    if (token) response = await fetch(url, withCredentials(url, init, token));
  }
  if (response.status === 403 && isBoxUrl(url)) {
    try {
      if (detailCode(await response.clone().json()) === "device_blocked") {
        await clearSession();
        onLoggedOut?.();
      }
    } catch {
      // An unreadable body is not a blocked device.
    }
  }
  return response;
}
