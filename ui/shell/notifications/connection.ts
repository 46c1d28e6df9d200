// The notifications socket of the signed-in main window, as plain logic with its outside world
// passed in (socket factory, timers, broadcast channel, sound and speech), so every rule of
// connecting, keeping alive, backing off and playing each notification's audio once is testable.
import {
  NOTIFICATION_CHANNEL,
  playedId,
  spokenNotificationTypes,
  type NotificationMessage,
} from "./messages";

export type SocketStatus = "disconnected" | "connecting" | "connected" | "error";

export interface SocketLike {
  readonly readyState: number;
  send(data: string): void;
  close(code?: number): void;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: { code: number }) => void) | null;
  onerror: ((event: unknown) => void) | null;
}

export interface ChannelLike {
  postMessage(message: unknown): void;
  onmessage: ((event: { data: unknown }) => void) | null;
  close(): void;
}

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface VoiceAnnounce {
  label: string;
  text: string;
  audioDataB64: string;
}

export interface ConnectionSnapshot {
  status: SocketStatus;
  lastNotification: NotificationMessage | null;
  lastNceEvent: NotificationMessage | null;
  isSpeaking: boolean;
}

export interface ConnectionDeps {
  createSocket(url: string): SocketLike;
  /** The socket root, e.g. "wss://box.example". */
  wsBase(): string;
  getToken(): string | null;
  /** Renews the session once after the box refused the token; the new token, or null. */
  refreshToken(): Promise<string | null>;
  timers: Timers;
  createChannel(name: string): ChannelLike | null;
  voiceOn(): boolean;
  soundOn(): boolean;
  playChime(): void;
  playClip(base64: string): Promise<void>;
  speak(announce: VoiceAnnounce): void;
  announce(message: NotificationMessage): void;
  /** Every notification that is not a repeat, in arrival order (state updates may coalesce). */
  onNotification?(message: NotificationMessage): void;
  /** Every "nce." event, in arrival order. */
  onNceEvent?(message: NotificationMessage): void;
  onActionCommand(message: NotificationMessage): void;
  onChange(snapshot: ConnectionSnapshot): void;
}

const OPEN = 1;
const REFUSED_TOKEN = 4001;

/** Wait before reconnect attempt number `failed` (0-based): 1 s doubling up to 30 s. */
export function reconnectDelayMs(failed: number): number {
  return Math.min(1000 * 2 ** failed, 30_000);
}

export class NotificationConnection {
  private snapshot: ConnectionSnapshot = {
    status: "disconnected",
    lastNotification: null,
    lastNceEvent: null,
    isSpeaking: false,
  };
  private socket: SocketLike | null = null;
  private failed = 0;
  private retry: unknown = null;
  private disposed = false;
  private readonly played = new Set<string>();
  private readonly queue: { id: string | null; audio: string }[] = [];
  private playing = false;
  private readonly channel: ChannelLike | null;
  /** The token the box refused with 4001; it is never offered again. */
  private refusedToken: string | null = null;
  private renewedAfterRefusal = false;

  constructor(private readonly deps: ConnectionDeps) {
    this.channel = deps.createChannel(NOTIFICATION_CHANNEL);
    if (this.channel) {
      this.channel.onmessage = (event) => {
        const data = event.data as { type?: unknown; id?: unknown } | null;
        if (data?.type === "AUDIO_PLAYED" && typeof data.id === "string") this.played.add(data.id);
      };
    }
  }

  get state(): ConnectionSnapshot {
    return this.snapshot;
  }

  private update(patch: Partial<ConnectionSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...patch };
    this.deps.onChange(this.snapshot);
  }

  private cancelRetry(): void {
    if (this.retry !== null) this.deps.timers.clearTimeout(this.retry);
    this.retry = null;
  }

  private schedule(ms: number): void {
    this.cancelRetry();
    this.retry = this.deps.timers.setTimeout(() => {
      this.retry = null;
      this.connect();
    }, ms);
  }

  private closeSocket(): void {
    const old = this.socket;
    this.socket = null;
    if (!old) return;
    old.onopen = old.onmessage = old.onclose = old.onerror = null;
    try {
      old.close();
    } catch {
      // Already closing.
    }
  }

  /** Closes any socket and opens a new one with the current access token. */
  connect(): void {
    if (this.disposed) return;
    this.cancelRetry();
    this.closeSocket();
    const token = this.deps.getToken();
    if (!token || token === this.refusedToken) {
      this.update({ status: "disconnected" });
      return;
    }
    const url = `${this.deps.wsBase()}/api/v1/notifications/ws?token=${encodeURIComponent(token)}`;
    let socket: SocketLike;
    try {
      socket = this.deps.createSocket(url);
    } catch {
      this.update({ status: "error" });
      this.schedule(5000);
      return;
    }
    this.socket = socket;
    this.update({ status: "connecting" });
    socket.onopen = () => {
      this.failed = 0;
    };
    socket.onmessage = (event) => this.onMessage(socket, event.data);
    socket.onclose = (event) => {
      if (this.socket !== socket) return;
      this.socket = null;
      this.update({ status: "disconnected" });
      if (event.code === REFUSED_TOKEN) void this.onRefused(token);
      else {
        const delay = reconnectDelayMs(this.failed);
        this.failed += 1;
        this.schedule(delay);
      }
    };
  }

  /** The box refused this token: renew the session once, and only retry with a new token. */
  private async onRefused(token: string): Promise<void> {
    this.refusedToken = token;
    if (this.renewedAfterRefusal) return;
    this.renewedAfterRefusal = true;
    const fresh = await this.deps.refreshToken().catch(() => null);
    if (fresh && fresh !== token && !this.disposed && !this.socket) this.connect();
  }

  /** A new access token (a refresh or a sign-in elsewhere) brings a refused socket back. */
  tokenChanged(token: string | null): void {
    if (!token) {
      this.cancelRetry();
      this.closeSocket();
      this.update({ status: "disconnected" });
      return;
    }
    if (this.refusedToken && token !== this.refusedToken && !this.socket) this.connect();
  }

  /** Connects again now (the user's retry, or a new signed-in profile). */
  reconnect(): void {
    this.failed = 0;
    this.connect();
  }

  dispose(): void {
    this.disposed = true;
    this.cancelRetry();
    this.closeSocket();
    this.channel?.close();
    this.queue.length = 0;
  }

  private onMessage(socket: SocketLike, data: unknown): void {
    if (this.disposed || this.socket !== socket) return;
    let message: NotificationMessage;
    try {
      message = JSON.parse(String(data)) as NotificationMessage;
    } catch {
      return;
    }
    if (!message || typeof message !== "object" || typeof message.type !== "string") return;
    switch (message.type) {
      case "connected":
        this.renewedAfterRefusal = false;
        this.refusedToken = null;
        this.update({ status: "connected" });
        return;
      case "ping":
        if (socket.readyState === OPEN) socket.send(JSON.stringify({ type: "pong" }));
        return;
      case "error":
        this.update({ status: "error" });
        return;
      case "action_command":
        this.deps.onActionCommand(message);
        return;
      default:
        if (message.type.startsWith("nce.")) {
          this.update({ lastNceEvent: message });
          this.deps.onNceEvent?.(message);
        } else this.onNotification(message);
    }
  }

  private onNotification(message: NotificationMessage): void {
    const id = playedId(message);
    if (id !== null && this.played.has(id)) return;
    this.update({ lastNotification: message });
    this.deps.onNotification?.(message);
    this.deps.announce(message);
    const audio = message.has_audio && typeof message.audio_data === "string" && message.audio_data;
    if (audio) {
      if (!this.deps.voiceOn()) return;
      if (spokenNotificationTypes.has(message.type) && message.content) {
        this.markPlayed(id);
        this.deps.speak({
          label: (typeof message.title === "string" && message.title) || "Asistente",
          text: message.content,
          audioDataB64: audio,
        });
      } else {
        this.queue.push({ id, audio });
        void this.playQueue();
      }
    } else if (this.deps.soundOn()) {
      this.deps.playChime();
    }
  }

  private markPlayed(id: string | null): void {
    if (id === null) return;
    this.played.add(id);
    this.channel?.postMessage({ type: "AUDIO_PLAYED", id });
  }

  private async playQueue(): Promise<void> {
    if (this.playing || this.queue.length === 0) return;
    this.playing = true;
    while (this.queue.length > 0 && !this.disposed) {
      const clip = this.queue.shift();
      if (!clip) break;
      // Another window may have played it while it waited here.
      if (clip.id !== null && this.played.has(clip.id)) continue;
      this.markPlayed(clip.id);
      if (!this.snapshot.isSpeaking) this.update({ isSpeaking: true });
      await this.deps.playClip(clip.audio).catch(() => undefined);
    }
    this.playing = false;
    if (this.snapshot.isSpeaking && !this.disposed) this.update({ isSpeaking: false });
  }
}
