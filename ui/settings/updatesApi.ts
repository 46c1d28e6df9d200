// The update views' calls: the box's status, apply and postpone under the API root, and the
// updater's progress, read over plain HTTP from its own port on the box's host, with no credentials
// (outside the API root, so not through the box exchange).
import {
  apiFetch,
  boxExchange,
  detailText,
  fetchWithTimeout,
  getApiBase,
  runSetting,
  type Fetcher,
} from "../shell/client";
import {
  readUpdateStatus,
  readUpdaterProgress,
  type UpdateStatus,
  type UpdaterProgress,
} from "./updates";

/** The updater's port; a build can move it (a test run on a shared machine does). */
export const UPDATER_PORT =
  Number(runSetting("VITE_UPDATER_PORT", import.meta.env.VITE_UPDATER_PORT) ?? "") || 8079;
export const UPDATER_TIMEOUT_MS = 2500;

/** The updater's progress address on the host of the API root. */
export function updaterUrl(apiRoot = getApiBase(), port = UPDATER_PORT): string {
  let host = "127.0.0.1";
  try {
    host = new URL(apiRoot).hostname || host;
  } catch {
    // An API root that is not absolute is the page's own box: the loopback address.
  }
  const shown = host.includes(":") && !host.startsWith("[") ? `[${host}]` : host;
  return `http://${shown}:${port}/update/status`;
}

async function json(response: Response): Promise<unknown> {
  try {
    return await response.json();
  } catch {
    return undefined;
  }
}

/** The updater's progress, or null for no answer, a failed one or one that is not its JSON. */
export async function readUpdater(url = updaterUrl()): Promise<UpdaterProgress | null> {
  try {
    const response = await fetchWithTimeout(url, {
      timeout: UPDATER_TIMEOUT_MS,
      credentials: "omit",
      cache: "no-store",
    });
    if (!response.ok) return null;
    return readUpdaterProgress(await json(response));
  } catch {
    return null;
  }
}

export async function readStatus(request: Fetcher = apiFetch): Promise<UpdateStatus | null> {
  const reply = await boxExchange("system/update/status", {
    init: { cache: "no-store" },
    request,
  });
  return reply.ok ? readUpdateStatus(reply.value) : null;
}

export type UpdateCall = { ok: true } | { ok: false; status: number; text: string | null };

async function post(request: Fetcher, path: string, body: unknown): Promise<UpdateCall> {
  // The box took the order when it says so, whatever words come with it.
  const reply = await boxExchange(path, { body, request, answer: "text" });
  if (reply.ok) return { ok: true };
  // With no answer the screen says so in Spanish; the browser's own text is English.
  return {
    ok: false,
    status: reply.status,
    text: reply.kind === "refused" ? (detailText(reply.body) ?? null) : null,
  };
}

export const applyUpdate = (when: "now" | "tonight", request: Fetcher = apiFetch) =>
  post(request, "system/update/apply", { when });

export const postponeUpdate = (request: Fetcher = apiFetch) =>
  post(request, "system/update/postpone", {});
