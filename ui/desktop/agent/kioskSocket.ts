// The kiosk front page's own notifications socket, opened with the kiosk token, over which the box
// sends action commands while nobody is signed in. Its outside world is passed in, so each rule of
// connecting and reconnecting can be checked without a page.
import type { Timers } from "./confirm";

export const TOKEN_RETRY_MS = 5000;
export const CREATE_RETRY_MS = 5000;
export const RECONNECT_MS = 3000;
const SOCKET_PATH = "/api/v1/notifications/ws?token=";

export interface KioskSocketLike {
  send(data: string): void;
  close(): void;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
}

export interface KioskSocketDeps {
  createSocket(url: string): KioskSocketLike;
  /** The socket root, e.g. "ws://127.0.0.1:8765". */
  wsBase(): string;
  getToken(): Promise<string>;
  syncPolicy(): Promise<void>;
  onActionCommand(message: unknown): void;
  timers: Timers;
}

/** Syncs the policy and keeps the kiosk socket open until the returned function is called. */
export function startKioskActionSocket(deps: KioskSocketDeps): () => void {
  let stopped = false;
  let socket: KioskSocketLike | null = null;
  let retry: unknown = null;

  const later = (ms: number) => {
    if (stopped) return;
    retry = deps.timers.setTimeout(() => {
      retry = null;
      void connect();
    }, ms);
  };

  function onMessage(data: unknown): void {
    let message: unknown;
    try {
      message = JSON.parse(String(data));
    } catch {
      return;
    }
    const type = (message as { type?: unknown } | null)?.type;
    if (type === "ping") socket?.send(JSON.stringify({ type: "pong" }));
    else if (type === "action_command") deps.onActionCommand(message);
  }

  async function connect(): Promise<void> {
    let token: string;
    try {
      token = await deps.getToken();
    } catch {
      later(TOKEN_RETRY_MS);
      return;
    }
    if (stopped) return;
    let opened: KioskSocketLike;
    try {
      // The URL holds the token: it goes to the socket and nowhere else, never to a log.
      opened = deps.createSocket(`${deps.wsBase()}${SOCKET_PATH}${encodeURIComponent(token)}`);
    } catch {
      later(CREATE_RETRY_MS);
      return;
    }
    socket = opened;
    opened.onmessage = (event) => onMessage(event.data);
    opened.onerror = () => opened.close();
    opened.onclose = () => {
      if (socket !== opened) return;
      socket = null;
      later(RECONNECT_MS);
    };
  }

  deps.syncPolicy().then(
    () => connect(),
    () => connect(),
  );

  return () => {
    stopped = true;
    if (retry !== null) deps.timers.clearTimeout(retry);
    retry = null;
    const open = socket;
    socket = null;
    open?.close();
  };
}
