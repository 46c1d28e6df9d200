// The signed-in session's tokens. The access token lives in memory only; the refresh token and the
// workspace id are mirrored in session storage and, inside the desktop host, in the host's
// credential as one session text, so a restart of the program keeps the user signed in.
import { invoke, isDesktopHost, readSession, removeSession, writeSession } from "../../platform";

const RT_KEY = "_rt";
const WS_KEY = "_ws";

/** Where the session text is kept between runs of the program. */
export interface SessionStore {
  store(value: string): Promise<unknown>;
  load(): Promise<unknown>;
  clear(): Promise<unknown>;
}

/** Calls a desktop command; null outside the desktop host or when the call fails. */
export async function invokeDesktop<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T | null> {
  if (!isDesktopHost()) return null;
  try {
    return await invoke<T>(command, args);
  } catch {
    return null;
  }
}

const desktopStore: SessionStore = {
  store: (value) => invokeDesktop("session_store", { value }),
  load: () => invokeDesktop("session_load"),
  clear: () => invokeDesktop("session_clear"),
};

let injectedStore: SessionStore | null = null;

/** Replaces the host credential as the session's store (the desktop wiring, or a test's). */
export function setSessionStore(store: SessionStore | null): void {
  injectedStore = store;
}

function activeStore(): SessionStore | null {
  if (injectedStore) return injectedStore;
  return isDesktopHost() ? desktopStore : null;
}

let accessToken: string | null = null;
let refreshToken: string | null = null;
let workspaceId: string | null = null;
let refreshRotation = false;

export const getAccessToken = () => accessToken;
export const getRefreshToken = () => refreshToken ?? readSession(RT_KEY);
export const getWorkspaceId = () => workspaceId ?? readSession(WS_KEY);
export const getRefreshRotation = () => refreshRotation;

/** Rotation is asked for only inside the desktop host, where the new token is kept by the host. */
export function setRefreshRotation(flag: boolean): void {
  refreshRotation = flag && isDesktopHost();
}

const accessListeners = new Set<(token: string | null) => void>();

/** Calls the listener with every new access token (null when the session ends). */
export function onAccessTokenChange(listener: (token: string | null) => void): () => void {
  accessListeners.add(listener);
  return () => accessListeners.delete(listener);
}

export function setAccessToken(token: string | null): void {
  if (token === accessToken) return;
  accessToken = token;
  for (const listener of [...accessListeners]) listener(token);
  tellSessionListeners();
}

const sessionListeners = new Set<() => void>();

function tellSessionListeners(): void {
  for (const listener of [...sessionListeners]) listener();
}

/** Calls the listener whenever the access token or the workspace changes. */
export function onSessionChange(listener: () => void): () => void {
  sessionListeners.add(listener);
  return () => sessionListeners.delete(listener);
}

/** Keeps a new refresh token in memory and session storage, without touching the desktop mirror. */
export function setRefreshTokenOnly(token: string): void {
  refreshToken = token;
  writeSession(RT_KEY, token);
}

/** The session text the host keeps: {"rt","ws"} in this order, compact. */
export function sessionText(rt: string, ws: string | null): string {
  return JSON.stringify({ rt, ws });
}

/** Mirrors the session into the host credential; failures are dropped. */
export async function persistSession(): Promise<void> {
  const store = activeStore();
  if (!store) return;
  try {
    if (!refreshToken) await store.clear();
    else await store.store(sessionText(refreshToken, getWorkspaceId()));
  } catch {
    // The session then lives in session storage alone.
  }
}

export function setSessionTokens(access: string, refresh: string): Promise<void> {
  setAccessToken(access);
  setRefreshTokenOnly(refresh);
  return persistSession();
}

/** Keeps the workspace in memory and session storage, without touching the desktop mirror. */
export function setWorkspaceIdOnly(id: string | null): void {
  const changed = id !== workspaceId;
  workspaceId = id;
  if (id) writeSession(WS_KEY, id);
  else removeSession(WS_KEY);
  if (changed) tellSessionListeners();
}

export function setWorkspaceId(id: string | null): Promise<void> {
  setWorkspaceIdOnly(id);
  return getRefreshToken() ? persistSession() : Promise.resolve();
}

export function clearSession(): Promise<void> {
  setAccessToken(null);
  refreshToken = null;
  workspaceId = null;
  removeSession(RT_KEY);
  removeSession(WS_KEY);
  tellSessionListeners();
  const store = activeStore();
  return store
    ? store.clear().then(
        () => undefined,
        () => undefined,
      )
    : Promise.resolve();
}

/** Takes the refresh token and workspace back from the host credential after a restart. */
export async function restoreSession(): Promise<void> {
  if (getRefreshToken()) return;
  const store = activeStore();
  if (!store) return;
  let text: unknown;
  try {
    text = await store.load();
  } catch {
    return;
  }
  if (typeof text !== "string" || text === "") return;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    await store.clear().catch(() => undefined);
    return;
  }
  if (!parsed || typeof parsed !== "object") return;
  const { rt, ws } = parsed as { rt?: unknown; ws?: unknown };
  if (typeof rt === "string" && rt !== "") setRefreshTokenOnly(rt);
  if (typeof ws === "string" && ws !== "") await setWorkspaceId(ws);
}

function tokenClaims(token: string | null): Record<string, unknown> | null {
  if (!token) return null;
  const payload = token.split(".")[1];
  if (!payload) return null;
  try {
    const base64 = payload.replace(/-/g, "+").replace(/_/g, "/");
    const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
    const claims: unknown = JSON.parse(atob(padded));
    return claims && typeof claims === "object" ? (claims as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** The `exp` claim (seconds) of a JWT, or null when it cannot be read. */
export function tokenExpiry(token: string | null): number | null {
  const exp = tokenClaims(token)?.exp;
  return typeof exp === "number" && Number.isFinite(exp) ? exp : null;
}

/**
 * Who a JWT signs in (its `sub` claim); a token that cannot be read is its own subject, so a new
 * one of that kind still counts as a change of who is signed in.
 */
export function tokenSubject(token: string | null): string | null {
  if (!token) return null;
  const sub = tokenClaims(token)?.sub;
  return typeof sub === "string" ? sub : token;
}

/** Lower-case hex SHA-256 of the refresh token, or null without a token or a digest facility. */
export async function refreshTokenHash(): Promise<string | null> {
  const token = getRefreshToken();
  const subtle = globalThis.crypto?.subtle;
  if (!token || !subtle) return null;
  try {
    const digest = await subtle.digest("SHA-256", new TextEncoder().encode(token));
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
  } catch {
    return null;
  }
}
