import { useCallback, useEffect, useRef, useState } from "react";
import { apiUrl, resolveBase } from "../client";
import { probeLive } from "../notifications";
import { BoxConnectionMonitor, RETRY_FROM, type BoxConnectionView } from "./boxConnection";

export interface BoxConnection extends BoxConnectionView {
  /** Checks the box now. */
  reintentar(): void;
}

/** Whether the v3 shell still reaches the box, with the countdown to its next check. */
export function useBoxConnection(): BoxConnection {
  const [view, setView] = useState<BoxConnectionView>({ estado: "bien", reintento: RETRY_FROM });
  const monitor = useRef<BoxConnectionMonitor | null>(null);
  useEffect(() => {
    const watch = new BoxConnectionMonitor({
      probeLive: () => probeLive(apiUrl("health/live")),
      resolveBase,
      pageVisible: () => document.visibilityState === "visible",
      timers: {
        setTimeout: (callback, ms) => window.setTimeout(callback, ms),
        clearTimeout: (handle) => window.clearTimeout(handle as number),
      },
      onChange: setView,
    });
    monitor.current = watch;
    const online = () => void watch.check();
    const offline = () => watch.offline();
    window.addEventListener("online", online);
    window.addEventListener("offline", offline);
    watch.start();
    return () => {
      window.removeEventListener("online", online);
      window.removeEventListener("offline", offline);
      watch.stop();
      monitor.current = null;
    };
  }, []);
  const reintentar = useCallback(() => void monitor.current?.check(), []);
  return { ...view, reintentar };
}
