import { useEffect, useState } from "react";
import { apiUrl } from "../client";
import { probeLive, ReachabilityMonitor, type Reachability } from "./reachability";

/** Whether the box answers, and whether it just came back after a loss. */
export function useBoxReachable(): Reachability {
  const [state, setState] = useState<Reachability>({ reachable: true, recovered: false });
  useEffect(() => {
    const monitor = new ReachabilityMonitor({
      check: () => probeLive(apiUrl("health/live")),
      timers: {
        setTimeout: (callback, ms) => window.setTimeout(callback, ms),
        clearTimeout: (handle) => window.clearTimeout(handle as number),
      },
      onChange: setState,
    });
    const online = () => void monitor.checkNow();
    const offline = () => monitor.offline();
    window.addEventListener("online", online);
    window.addEventListener("offline", offline);
    void monitor.checkNow();
    return () => {
      window.removeEventListener("online", online);
      window.removeEventListener("offline", offline);
      monitor.stop();
    };
  }, []);
  return state;
}
