// How a notification reaches the user outside the socket: the island capsule, a system
// notification while the window is not in front, and the audio players.
import { emitIslandNotify } from "../../desktop";
import { emit, isDesktopHost } from "../../platform";
import {
  islandNotice,
  notificationTitles,
  systemNotificationBody,
  type NotificationMessage,
} from "./messages";

/** Sends a window event to the other windows; outside the host there are none. */
export function emitToWindows(event: string, payload: unknown): void {
  if (!isDesktopHost()) return;
  emit(event, payload).catch(() => undefined);
}

export function announceNotification(message: NotificationMessage): void {
  emitIslandNotify(islandNotice(message));
  try {
    if (typeof Notification === "undefined" || Notification.permission !== "granted") return;
    if (document.hasFocus()) return;
    const id = message.id === undefined || message.id === null ? "" : String(message.id);
    new Notification(notificationTitles[message.type] ?? "ZU Dodiz Iredodovo", {
      body: systemNotificationBody(message.content ?? ""),
      icon: "/favicon.ico",
      tag: id || message.type,
    });
  } catch {
    // A system notification is a courtesy; the island and the list still show it.
  }
}

/** Plays Base64 WAV audio to its end; a clip that cannot play ends quietly. */
export function playWavBase64(base64: string): Promise<void> {
  return new Promise((resolve) => {
    let url: string | null = null;
    const done = () => {
      if (url) URL.revokeObjectURL(url);
      url = null;
      resolve();
    };
    try {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      url = URL.createObjectURL(new Blob([bytes], { type: "audio/wav" }));
      const audio = new Audio(url);
      audio.onended = done;
      audio.onerror = done;
      audio.play().catch(done);
    } catch {
      done();
    }
  });
}

export function playChime(): void {
  try {
    const audio = new Audio("/notification.mp3");
    audio.volume = 0.3;
    audio.play().catch(() => undefined);
  } catch {
    // No audio output: the notification still shows.
  }
}
