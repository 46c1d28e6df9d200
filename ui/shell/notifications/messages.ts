// What the notifications socket carries and how a notification is titled and announced.
import type { IslandNotice, IslandNoticeInput } from "../../desktop";

export type { IslandNotice };

export interface NotificationMessage {
  type: string;
  id?: string | number;
  content?: string;
  title?: string;
  metadata?: { deeplink?: string | null; actions?: unknown[]; signal_id?: string | null } | null;
  has_audio?: boolean;
  audio_data?: string;
  sender_name?: string;
  created_at?: string;
  read_at?: string | null;
  metadata_json?: string | Record<string, unknown> | null;
  [key: string]: unknown;
}

export const notificationTitles: Record<string, string> = {
  event_reminder: "Recordatorio",
  daily_briefing: "Briefing del día",
  task_overdue: "Tarea vencida",
  task_assigned: "Nueva tarea",
  memory_insight: "Insight",
  info: "Notificación",
  whatsapp_signal: "WhatsApp",
  whatsapp_signal_group: "WhatsApp",
};

export const spokenNotificationTypes = new Set([
  "daily_briefing",
  "event_reminder",
  "task_overdue",
  "memory_insight",
  "whatsapp_signal",
]);

export const NOTIFICATION_CHANNEL = "zodover_notifications";

/** The id under which a notification's audio counts as played; none when it has no id. */
export function playedId(message: NotificationMessage): string | null {
  const id = message.id;
  if (typeof id === "string" && id !== "") return id;
  if (typeof id === "number" && Number.isFinite(id)) return String(id);
  return null;
}

/** A system notification's body: up to 120 characters, else the first 117 and "...". */
export function systemNotificationBody(content: string): string {
  const chars = [...content];
  return chars.length > 120 ? `${chars.slice(0, 117).join("")}...` : content;
}

/** The notice the island is sent for a notification; the island bus gives each field its default. */
export function islandNotice(message: NotificationMessage): IslandNoticeInput {
  const metadata = message.metadata ?? {};
  return {
    title: notificationTitles[message.type] ?? "Velmora",
    body: message.content ?? "",
    deeplink: metadata.deeplink ?? null,
    actions: metadata.actions,
    signalId: metadata.signal_id ?? null,
  };
}
