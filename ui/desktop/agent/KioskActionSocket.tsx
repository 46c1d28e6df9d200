import { useEffect } from "react";
import { isDesktopHost } from "../../platform";
import { wsBase } from "../../shell/client";
import { ensureKioskToken } from "../../shell/kiosk";
import { handleActionCommand, syncPolicy } from "./agent";
import { startKioskActionSocket, type KioskSocketLike } from "./kioskSocket";

/** The kiosk front page's action-command socket; shows nothing, and only inside the host. */
export function KioskActionSocket() {
  useEffect(() => {
    if (!isDesktopHost()) return undefined;
    return startKioskActionSocket({
      createSocket: (url) => new WebSocket(url) as unknown as KioskSocketLike,
      wsBase,
      getToken: ensureKioskToken,
      syncPolicy,
      onActionCommand: (message) => void handleActionCommand(message),
      timers: {
        setTimeout: (callback, ms) => window.setTimeout(callback, ms),
        clearTimeout: (handle) => window.clearTimeout(handle as number),
      },
    });
  }, []);
  return null;
}
