import { createContext, useCallback, useContext, useEffect, useRef, useState } from "react";
import type { ReactNode } from "react";
import { isDesktopHost, listen, readStorage } from "../../platform";
import { getAccessToken, onAccessTokenChange, refreshAccessToken, wsBase } from "../client";
import { announceNotification, emitToWindows, playChime, playWavBase64 } from "./announce";
import { ackSignal } from "./signalAck";
import {
  NotificationConnection,
  type ChannelLike,
  type ConnectionSnapshot,
  type SocketLike,
} from "./connection";
import type { NotificationMessage } from "./messages";

export interface NotificationContextValue extends ConnectionSnapshot {
  isConnected: boolean;
  reconnect(): void;
  /** Calls the listener for every new notification; gives the function that stops it. */
  subscribe(listener: Listener): () => void;
  /** Calls the listener for every nightly-processing event; gives the function that stops it. */
  subscribeNce(listener: Listener): () => void;
}

type Listener = (message: NotificationMessage) => void;

function useListeners() {
  const [listeners] = useState(() => new Set<Listener>());
  const subscribe = useCallback(
    (listener: Listener) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    [listeners],
  );
  return { listeners, subscribe };
}

const NotificationContext = createContext<NotificationContextValue | null>(null);

const ACK_TEXTS: Record<string, string> = { schedule: "Agendado", dismiss: "Ignorado" };

export interface NotificationProviderProps {
  children: ReactNode;
  /** The signed-in profile: when it changes, the socket reconnects with that profile's token. */
  profileId?: string | null;
  /** The desktop agent's handler of the box's action commands. */
  onActionCommand?: (message: NotificationMessage) => void;
}

export function NotificationProvider({
  children,
  profileId,
  onActionCommand,
}: NotificationProviderProps) {
  const [snapshot, setSnapshot] = useState<ConnectionSnapshot>({
    status: "disconnected",
    lastNotification: null,
    lastNceEvent: null,
    isSpeaking: false,
  });
  const [connection, setConnection] = useState<NotificationConnection | null>(null);
  const notices = useListeners();
  const nceEvents = useListeners();
  const actionHandler = useRef(onActionCommand);
  actionHandler.current = onActionCommand;

  useEffect(() => {
    let mounted = true;
    const conn = new NotificationConnection({
      createSocket: (url) => new WebSocket(url) as unknown as SocketLike,
      wsBase,
      getToken: getAccessToken,
      refreshToken: refreshAccessToken,
      timers: {
        setTimeout: (callback, ms) => window.setTimeout(callback, ms),
        clearTimeout: (handle) => window.clearTimeout(handle as number),
      },
      createChannel: (name) =>
        typeof BroadcastChannel === "undefined"
          ? null
          : (new BroadcastChannel(name) as unknown as ChannelLike),
      voiceOn: () => readStorage("notif_voice") !== "false",
      soundOn: () => readStorage("notif_sound") !== "false",
      playChime,
      playClip: playWavBase64,
      speak: (detail) => window.dispatchEvent(new CustomEvent("voice-announce", { detail })),
      announce: announceNotification,
      onNotification: (message) => {
        if (mounted) notices.listeners.forEach((listener) => listener(message));
      },
      onNceEvent: (message) => {
        if (mounted) nceEvents.listeners.forEach((listener) => listener(message));
      },
      onActionCommand: (message) => actionHandler.current?.(message),
      onChange: (next) => {
        if (mounted) setSnapshot(next);
      },
    });
    setConnection(conn);
    const stopTokens = onAccessTokenChange((token) => conn.tokenChanged(token));
    try {
      if (typeof Notification !== "undefined" && Notification.permission === "default") {
        void Notification.requestPermission().catch(() => undefined);
      }
    } catch {
      // Some web views have no system notifications at all.
    }
    conn.connect();
    return () => {
      mounted = false;
      stopTokens();
      conn.dispose();
    };
  }, [notices.listeners, nceEvents.listeners]);

  // A new profile must not keep listening with the previous profile's token.
  const lastProfile = useRef(profileId);
  useEffect(() => {
    if (!connection || lastProfile.current === profileId) return;
    lastProfile.current = profileId;
    connection.reconnect();
  }, [connection, profileId]);

  useEffect(() => {
    if (!isDesktopHost()) return;
    let stop: (() => void) | null = null;
    let cancelled = false;
    listen<{ signalId?: unknown; action?: unknown }>("island:action", async ({ payload }) => {
      const signalId = typeof payload?.signalId === "string" ? payload.signalId : "";
      const action = typeof payload?.action === "string" ? payload.action : "";
      if (!signalId || !ACK_TEXTS[action]) return;
      // On a failure the island keeps its notice; the user can act on it in the main window.
      if (await ackSignal(signalId, action)) emitToWindows("island:flash", ACK_TEXTS[action]);
    })
      .then((unlisten) => {
        if (cancelled) unlisten();
        else stop = unlisten;
      })
      .catch(() => undefined);
    return () => {
      cancelled = true;
      stop?.();
    };
  }, []);

  const value: NotificationContextValue = {
    ...snapshot,
    isConnected: snapshot.status === "connected",
    reconnect: () => connection?.reconnect(),
    subscribe: notices.subscribe,
    subscribeNce: nceEvents.subscribe,
  };
  return <NotificationContext.Provider value={value}>{children}</NotificationContext.Provider>;
}

export function useNotification(): NotificationContextValue {
  const value = useContext(NotificationContext);
  if (!value) throw new Error("useNotification must be used within a NotificationProvider");
  return value;
}

/**
 * The socket's state; calls `onNotification` once for each new notification, also when several
 * arrive before the page renders again.
 */
export function useNotifications(onNotification?: (message: NotificationMessage) => void) {
  const { status, lastNotification, isConnected, isSpeaking, reconnect, subscribe } =
    useNotification();
  const handler = useRef(onNotification);
  handler.current = onNotification;
  useEffect(() => subscribe((message) => handler.current?.(message)), [subscribe]);
  return { status, lastNotification, isConnected, isSpeaking, reconnect };
}
