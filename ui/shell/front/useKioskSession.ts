// The kiosk session as page state: started when the page mounts, its retries stopped when it goes.
import { useCallback, useEffect, useRef, useState } from "react";
import { quickGetSession, quickListDevices, quickListScenes } from "../kiosk";
import { isOfflineError } from "./kioskRules";
import { KioskSessionStarter, type KioskSessionDeps, type KioskSessionView } from "./kioskSession";

/** The box calls of the start; the kiosk's own by default. */
export type KioskSessionCalls = Pick<KioskSessionDeps, "getSession" | "listScenes" | "listDevices">;

export const KIOSK_SESSION_CALLS: KioskSessionCalls = {
  getSession: quickGetSession,
  listScenes: quickListScenes,
  listDevices: quickListDevices,
};

export function useKioskSession(calls: KioskSessionCalls = KIOSK_SESSION_CALLS): {
  view: KioskSessionView;
  retryNow(): void;
} {
  const [view, setView] = useState<KioskSessionView>({ phase: "loading" });
  const starter = useRef<KioskSessionStarter | null>(null);
  useEffect(() => {
    const current = new KioskSessionStarter({
      ...calls,
      isOffline: (error) => isOfflineError(error),
      timers: {
        setTimeout: (callback, ms) => window.setTimeout(callback, ms),
        clearTimeout: (handle) => window.clearTimeout(handle as number),
      },
      onChange: setView,
    });
    starter.current = current;
    void current.start();
    return () => current.stop();
  }, [calls]);
  const retryNow = useCallback(() => void starter.current?.start(), []);
  return { view, retryNow };
}
