// The integrations pages' pure rules: the bot token's form, Gmail's permission levels, the links
// that leave the app, the vault's names, the classic relative times and the countdown of a link code.

/** 8 to 10 digits, a colon, then at least 35 letters, digits, "_" or "-". */
const BOT_TOKEN = /^\d{8,10}:[A-Za-z0-9_-]{35,}$/;

/** The form shown in the token's placeholder and in the refusal. */
export const BOT_TOKEN_EXAMPLE = "123456789:ABCdefGhIJKlmNoPQRsTUVwxyZ-1234567890";

/** The token as it is sent: pasted tokens often carry spaces or a line break around them. */
export const cleanToken = (token: string) => token.trim();

export const isBotToken = (token: string) => BOT_TOKEN.test(cleanToken(token));

export type GmailLevel = "readonly" | "send" | "modify";

export const GMAIL_LEVELS: readonly GmailLevel[] = ["readonly", "send", "modify"];

/** The widest permission among the account's scopes; an account without scopes only reads. */
export function gmailLevel(scopes: readonly string[] | null | undefined): GmailLevel {
  const list = scopes ?? [];
  if (list.some((scope) => scope.endsWith("gmail.modify"))) return "modify";
  if (list.some((scope) => scope.endsWith("gmail.send"))) return "send";
  return "readonly";
}

export interface LevelText {
  label: string;
  help: string;
  advanced: boolean;
}

export const CLASSIC_LEVELS: Record<GmailLevel, LevelText> = {
  readonly: {
    label: "Solo lectura",
    help: "Ver tus correos, buscar y resumir. No puede enviar ni borrar nada.",
    advanced: false,
  },
  send: {
    label: "Lectura + envío",
    help: "Lo anterior + redactar respuestas (con confirmación humana obligatoria).",
    advanced: false,
  },
  modify: {
    label: "Lectura + envío + organización",
    help: "⚠ Incluye archivado y borrado permanente. Solo para usuarios que lo necesitan.",
    advanced: true,
  },
};

export const V3_LEVELS: Record<GmailLevel, LevelText> = {
  readonly: {
    label: "Leer",
    help: "Leo, busco y te resumo tus correos. No mando ni borro nada.",
    advanced: false,
  },
  send: {
    label: "Leer y responder",
    help: "Además te preparo respuestas; salen solo cuando tú dices que sí.",
    advanced: false,
  },
  modify: {
    label: "Leer, responder y ordenar",
    help: "Además archivo y borro cuando me lo pides.",
    advanced: true,
  },
};

/** The address when it parses as https:, else null: nothing else may leave the app from the box. */
export function httpsAddress(value: unknown): string | null {
  if (typeof value !== "string") return null;
  try {
    return new URL(value).protocol === "https:" ? value : null;
  } catch {
    return null;
  }
}

/** The bot's page in Telegram, or null without a user name. */
export function telegramBotLink(username: unknown): string | null {
  if (typeof username !== "string") return null;
  const name = username.trim().replace(/^@/, "");
  return name ? `https://t.me/${encodeURIComponent(name)}` : null;
}

export const GOOGLE_PERMISSIONS_URL = "https://myaccount.google.com/permissions";

/** The variable name a vault preset suggests: "Google Cloud" gives "GOOGLE_CLOUD_API_KEY". */
export const secretNameFor = (service: string) =>
  `${service.trim().toUpperCase().replace(/\s+/g, "_")}_API_KEY`;

export interface VaultPreset {
  service: string;
  placeholder: string;
}

export const VAULT_PRESETS: readonly VaultPreset[] = [
  { service: "Stripe", placeholder: "sk_live_..." },
  { service: "GitHub", placeholder: "ghp_..." },
  { service: "OpenAI", placeholder: "sk-..." },
  { service: "Anthropic", placeholder: "sk-ant-..." },
  { service: "Google Cloud", placeholder: "AIza..." },
  { service: "AWS", placeholder: "AKIA..." },
  { service: "Personalizado", placeholder: "Tu clave secreta" },
];

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** The classic pages' age of a record: "Ahora", "Hace 5 min", "Hace 3h", "Hace 2d", else "4 dic". */
export function classicRelativeTime(iso: string | null | undefined, now: number): string {
  const at = iso ? Date.parse(iso) : NaN;
  if (Number.isNaN(at)) return "";
  const age = now - at;
  if (age < MINUTE) return "Ahora";
  if (age < HOUR) return `Hace ${Math.floor(age / MINUTE)} min`;
  if (age < DAY) return `Hace ${Math.floor(age / HOUR)}h`;
  if (age < 7 * DAY) return `Hace ${Math.floor(age / DAY)}d`;
  return new Date(at).toLocaleDateString("es-MX", { day: "numeric", month: "short" });
}

/** "4:05 restantes" for the seconds a code has left. */
export function countdownText(seconds: number): string {
  const left = Math.max(0, Math.floor(seconds));
  return `${Math.floor(left / 60)}:${String(left % 60).padStart(2, "0")} restantes`;
}

/** The lifetime of a link code in seconds; 300 when the box gives none. */
export function codeLifetime(expiresIn: unknown): number {
  return typeof expiresIn === "number" && Number.isFinite(expiresIn) && expiresIn > 0
    ? expiresIn
    : 300;
}

/** The port as the box takes it, or null when the field is not a whole number in range. */
export function portNumber(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const port = Number(trimmed);
  return port >= 1 && port <= 65535 ? port : null;
}

/** The result named by a consent's return address, by the value of "gmail" or "status". */
export const GMAIL_RESULTS: Record<string, string> = {
  connected: "✅ Cuenta conectada correctamente.",
  awaiting_consent: "⏳ Esperando tu autorización en Google… Mantén abierta la pestaña.",
  denied: "❌ Cancelaste la autorización en Google.",
  expired: "⏰ El enlace OAuth expiró. Inténtalo de nuevo.",
  exchange_failed: "❌ No pude intercambiar el código con Google.",
  invalid: "❌ Callback inválido.",
  no_email: "❌ No pudimos obtener tu correo de Google.",
  not_configured: "⚠ Gmail no está configurado en el servidor.",
};

/**
 * The consent's result carried by the page address, and the address without its two keys; null
 * when the address carries neither. Every other part of the address is kept as it was.
 */
export function gmailReturn(href: string): { result: string; address: string } | null {
  const url = new URL(href);
  const value = url.searchParams.get("gmail") ?? url.searchParams.get("status");
  if (value === null) return null;
  url.searchParams.delete("gmail");
  url.searchParams.delete("status");
  return { result: value, address: url.toString() };
}
