// The v3 kiosk page's session and connection: the session opened when the page mounts, a countdown
// of 8 s between tries while the box is away (a lost network on the session, or the reachability
// probe saying so), and a short note once the connection is back.
import { useCallback, useEffect, useRef, useState } from "react";
import { BACK_MS, RETRY_FROM, RetryCountdown, useFleeting } from "../kit";
import { failureText } from "./desktopFiles";
import { isOfflineError } from "./kioskRules";

export const RETRY_COUNTDOWN_S = RETRY_FROM;
export const RECOVERED_NOTE_MS = BACK_MS;
export const SESSION_ERROR_TEXT = "No se pudo abrir el kiosko";

const PAGE_TIMERS = {
  setTimeout: (callback: () => void, ms: number) => window.setTimeout(callback, ms),
  clearTimeout: (handle: unknown) => window.clearTimeout(handle as number),
};

export interface KioskSessionAnswer {
  workspace?: { name?: string; agent_name?: string; [key: string]: unknown };
}

export interface V3KioskConnection {
  /** The workspace once a session opened; null before. */
  workspace: NonNullable<KioskSessionAnswer["workspace"]> | null;
  /** A refusal that is not the network's; stays until a try succeeds. */
  error: string | null;
  offline: boolean;
  /** Seconds to the next try while offline. */
  countdown: number;
  /** The connection came back a moment ago. */
  recovered: boolean;
  retryNow(): void;
}

export interface V3KioskSessionInput {
  getSession(): Promise<KioskSessionAnswer>;
  /** What the reachability probe says of the box. */
  reachable: boolean;
  onWorkspace(workspace: NonNullable<KioskSessionAnswer["workspace"]>): void;
}

export function useV3KioskSession({
  getSession,
  reachable,
  onWorkspace,
}: V3KioskSessionInput): V3KioskConnection {
  const [workspace, setWorkspace] = useState<V3KioskConnection["workspace"]>(null);
  const [error, setError] = useState<string | null>(null);
  const [networkDown, setNetworkDown] = useState(false);
  const [countdown, setCountdown] = useState(RETRY_COUNTDOWN_S);
  // "Reintentar ahora" starts the wait afresh, even when it stood at 8.
  const [cycle, setCycle] = useState(0);
  const [recovered, setRecovered] = useFleeting<true>(RECOVERED_NOTE_MS);
  const latest = useRef({ getSession, onWorkspace });
  latest.current = { getSession, onWorkspace };
  const generation = useRef(0);
  const live = useRef(true);

  const attempt = useCallback(async () => {
    const mine = ++generation.current;
    try {
      const session = await latest.current.getSession();
      if (!live.current || mine !== generation.current) return;
      const opened = session.workspace ?? {};
      setNetworkDown(false);
      setError(null);
      setWorkspace(opened);
      latest.current.onWorkspace(opened);
    } catch (failure) {
      if (!live.current || mine !== generation.current) return;
      if (isOfflineError(failure)) {
        setNetworkDown(true);
        return;
      }
      setNetworkDown(false);
      setError(failureText(failure) || SESSION_ERROR_TEXT);
    }
  }, []);

  useEffect(() => {
    live.current = true;
    void attempt();
    return () => {
      live.current = false;
    };
  }, [attempt]);

  const offline = networkDown || !reachable;

  useEffect(() => {
    setCountdown(RETRY_COUNTDOWN_S);
    if (!offline) return undefined;
    const wait = new RetryCountdown(PAGE_TIMERS, (left, due) => {
      if (due) void attempt();
      setCountdown(left);
    });
    wait.start();
    return () => wait.stop();
  }, [offline, cycle, attempt]);

  const wasOffline = useRef(false);
  useEffect(() => {
    if (wasOffline.current && !offline) setRecovered(true);
    else if (offline) setRecovered(null);
    wasOffline.current = offline;
  }, [offline, setRecovered]);

  const retryNow = useCallback(() => {
    setCycle((n) => n + 1);
    void attempt();
  }, [attempt]);

  return { workspace, error, offline, countdown, recovered: recovered === true, retryNow };
}
