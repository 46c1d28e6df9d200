// The notification settings' calls: the four categories (one key per change), the presence
// settings and the Telegram link, each answer read from `unknown`.
import { apiFetch, boxExchange, detailText, type Fetcher } from "../shell/client";

export const NOTIFICATION_CATEGORIES = [
  { key: "alarm", label: "Alarmas", hint: "Despertador y recordatorios urgentes" },
  { key: "briefing", label: "Resumen del día", hint: "Saludo matinal con tu agenda y pendientes" },
  {
    key: "proactive",
    label: "Mensajes del asistente",
    hint: "Recordatorios, tareas y sugerencias",
  },
  { key: "iot", label: "Casa inteligente", hint: "Cambios de dispositivos y escenas" },
] as const;

export type NotificationKey = (typeof NOTIFICATION_CATEGORIES)[number]["key"];
export type NotificationSettings = Record<NotificationKey, boolean>;

export interface Presence {
  autoVoice: boolean;
  graceMinutes: number;
}

export type Call<T> = { ok: true; value: T } | { ok: false; status: number; text: string | null };

const field = (value: unknown, name: string): unknown =>
  value && typeof value === "object" ? (value as Record<string, unknown>)[name] : undefined;

/** Each category is on unless the box says false. */
export const readNotificationSettings = (answer: unknown): NotificationSettings => ({
  alarm: field(answer, "alarm") !== false,
  briefing: field(answer, "briefing") !== false,
  proactive: field(answer, "proactive") !== false,
  iot: field(answer, "iot") !== false,
});

export function readPresence(answer: unknown): Presence {
  const grace = field(answer, "presence_grace_minutes");
  return {
    autoVoice: field(answer, "auto_voice_when_present") !== false,
    graceMinutes:
      typeof grace === "number" && Number.isFinite(grace)
        ? Math.min(30, Math.max(1, Math.round(grace)))
        : 5,
  };
}

async function call<T>(
  request: Fetcher,
  path: string,
  read: (answer: unknown) => T,
  change?: { method: "PUT"; body: unknown },
): Promise<Call<T>> {
  const reply = await boxExchange(path, { ...change, request });
  if (reply.ok) return { ok: true, value: read(reply.value) };
  // An answer that is not JSON is no setting: the screen says the call failed, in its words.
  return {
    ok: false,
    status: reply.status,
    text: reply.kind === "refused" ? detailText(reply.body) : null,
  };
}

const put = (body: unknown) => ({ method: "PUT" as const, body });

export const getNotificationSettings = (request: Fetcher = apiFetch) =>
  call(request, "settings/notifications", readNotificationSettings);

export const putNotificationSetting = (
  key: NotificationKey,
  on: boolean,
  request: Fetcher = apiFetch,
) => call(request, "settings/notifications", readNotificationSettings, put({ [key]: on }));

export const getPresence = (request: Fetcher = apiFetch) =>
  call(request, "settings/proactive", readPresence);

export function putPresence(changes: Partial<Presence>, request: Fetcher = apiFetch) {
  const body: Record<string, unknown> = {};
  if (changes.autoVoice !== undefined) body.auto_voice_when_present = changes.autoVoice;
  if (changes.graceMinutes !== undefined) body.presence_grace_minutes = changes.graceMinutes;
  return call(request, "settings/proactive", readPresence, put(body));
}

export const getTelegramLinked = (request: Fetcher = apiFetch) =>
  call(request, "auth/telegram/status", (answer) => field(answer, "linked") === true);
