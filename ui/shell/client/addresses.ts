// The box's addresses: the build's default, the mesh address and the local-network address stored
// by pairing, and the one chosen for this page. Only URLs on the chosen box's origin ever carry
// credentials (see `isBoxUrl`).
import { readStorage, removeStorage, writeStorage } from "../../platform";
import { DEFAULT_BASE } from "./config";
import { fetchWithTimeout } from "./timeout";

const MESH_KEY = "_mesh_base";
const LAN_KEY = "_lan_base";
const API_SUFFIX = "/api/v1";

const stripSlashes = (url: string) => url.trim().replace(/\/+$/, "");

let meshBase = stripSlashes(readStorage(MESH_KEY) ?? "");
let lanBase = stripSlashes(readStorage(LAN_KEY) ?? "");
let activeBase = meshBase;

/** The API root of the chosen box address; recomputed whenever the active base changes. */
export let apiBase = `${effectiveBase()}${API_SUFFIX}`;

/** `apiBase` read at call time, for code that keeps no live import binding. */
export const getApiBase = () => apiBase;

function setActive(base: string): void {
  activeBase = base;
  apiBase = `${effectiveBase()}${API_SUFFIX}`;
}

function storeBase(key: string, url: string): string {
  const base = stripSlashes(url);
  if (base) writeStorage(key, base);
  else removeStorage(key);
  return base;
}

export function effectiveBase(): string {
  return activeBase || DEFAULT_BASE;
}

export const getMeshBase = () => meshBase;
export const getLanBase = () => lanBase;
export const hasMeshBase = () => meshBase.length > 0;

/** Stores (or, when empty, removes) the mesh address and makes it the active one. */
export function setMeshBase(url: string): void {
  meshBase = storeBase(MESH_KEY, url);
  setActive(meshBase);
}

/** Stores (or removes) the local-network address; the active base stays as it is. */
export function setLanBase(url: string): void {
  lanBase = storeBase(LAN_KEY, url);
}

/** The WebSocket root: the effective base with "http" turned into "ws" (https gives wss). */
export function wsBase(): string {
  return effectiveBase().replace(/^http/i, "ws");
}

/** Keeps an absolute http(s) URL; puts the effective base in front of anything else. */
export function absoluteUrl(path: string): string {
  if (/^https?:\/\//i.test(path)) return path;
  return `${effectiveBase()}${path.startsWith("/") ? "" : "/"}${path}`;
}

/** A root joined to a path with exactly one "/" between them; the path keeps its own end. */
export function joinApiPath(root: string, path: string): string {
  return `${root.replace(/\/+$/, "")}/${path.replace(/^\/+/, "")}`;
}

/** `apiBase` joined to a path with exactly one "/" between them; the path keeps its own end. */
export function apiUrl(path: string): string {
  return joinApiPath(apiBase, path);
}

/** True when the URL is absolute and on the effective base's origin: the only URLs given tokens. */
export function isBoxUrl(url: string): boolean {
  try {
    return new URL(url).origin === new URL(effectiveBase()).origin;
  } catch {
    return false;
  }
}

/**
 * One probe of a box address: its auth/status within 4 s. Resolves on a success status and throws
 * on anything else, so every reachability check asks the box the same question.
 */
export async function probeStatus(base: string, init: RequestInit = {}): Promise<void> {
  const response = await fetchWithTimeout(`${base}${API_SUFFIX}/auth/status`, {
    ...init,
    timeout: 4000,
  });
  if (!response.ok) throw new Error(`status ${response.status}`);
}

/**
 * Probes the stored addresses at once and makes the first one that answers the active base.
 * Gives false (the mesh address stays active) when none is stored or none answers.
 */
export async function resolveBase(): Promise<boolean> {
  const candidates = [meshBase, lanBase].filter((base) => base.length > 0);
  if (candidates.length === 0) {
    setActive(meshBase);
    return false;
  }
  try {
    setActive(await Promise.any(candidates.map((base) => probeStatus(base).then(() => base))));
    return true;
  } catch {
    setActive(meshBase);
    return false;
  }
}
