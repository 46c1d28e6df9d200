import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { apiUrl, resolveBase } from "../client";
import { probeLive } from "../notifications";
import { BoxConnectionMonitor, RETRY_FROM } from "./boxConnection";
import type { BoxConnectionState } from "./notices";

/** The seconds to the next check while the box is lost; `RETRY_FROM` while it is reached. */
export interface RetryCountdown {
  subscribe(listener: () => void): () => void;
  seconds(): number;
}

export interface BoxConnection {
  estado: BoxConnectionState;
  /** Read through `useRetryCountdown` by what shows it, so nothing else is drawn each second. */
  countdown: RetryCountdown;
  /** Checks the box now. */
  reintentar(): void;
}

function createCountdown(): RetryCountdown & { set(seconds: number): void } {
  let seconds = RETRY_FROM;
  const listeners = new Set<() => void>();
  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    seconds: () => seconds,
    set(next) {
      if (next === seconds) return;
      seconds = next;
      for (const listener of [...listeners]) listener();
    },
  };
}

/** Whether the v3 shell still reaches the box; the countdown to its next check is kept apart. */
export function useBoxConnection(): BoxConnection {
  const [estado, setEstado] = useState<BoxConnectionState>("bien");
  const [countdown] = useState(createCountdown);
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
      // The countdown runs every second even while the box answers; only a lost box shows it.
      onChange: (view) => {
        setEstado(view.estado);
        countdown.set(view.estado === "sin" ? view.reintento : RETRY_FROM);
      },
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
  }, [countdown]);
  const reintentar = useCallback(() => void monitor.current?.check(), []);
  return { estado, countdown, reintentar };
}

/** The countdown's seconds, drawing again only the component that asks. */
export function useRetryCountdown(countdown: RetryCountdown): number {
  return useSyncExternalStore(countdown.subscribe, countdown.seconds);
}
