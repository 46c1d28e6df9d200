// The voice engine's small rules over plain values: turn ids, the bounded lists, the goodbye pattern,
// the activity labels and the chat request's attachment text. Nothing here touches the page.
import { isWebUrl } from "../../desktop";
import type { LinkCard, VoiceAttachment, VoiceConversationEntry } from "../voiceEngine";

export const HISTORY_LIMIT = 10;
export const CONVERSATION_LIMIT = 40;
export const LINK_CARD_LIMIT = 12;
export const ATTACHMENT_LIMIT = 6;
/** The pending attachments' entry in the conversation, renamed once they are sent. */
export const PENDING_ATTACHMENTS_ID = "__attach__";

export interface ChatMessage {
  role: "user" | "assistant";
  content: string;
}

/** "t" and the rounded milliseconds of the page's high-resolution clock. */
export const turnId = (clockMs: number) => `t${Math.round(clockMs)}`;

export const lastOf = <T>(list: readonly T[], limit: number): T[] =>
  list.length > limit ? list.slice(list.length - limit) : [...list];

export const cutHistory = (history: readonly ChatMessage[]) => lastOf(history, HISTORY_LIMIT);

/** Adds or replaces the entry with this id; the oldest entries go past 40. */
export function putEntry(
  conversation: readonly VoiceConversationEntry[],
  entry: VoiceConversationEntry,
): VoiceConversationEntry[] {
  const at = conversation.findIndex((known) => known.id === entry.id);
  if (at >= 0) return conversation.map((known, index) => (index === at ? entry : known));
  return lastOf([...conversation, entry], CONVERSATION_LIMIT);
}

/** A file waiting for the next utterance; one without an id gets "f<ms>-<n>", a seventh drops the oldest. */
export function addAttachment(
  list: readonly VoiceAttachment[],
  attachment: VoiceAttachment,
  clockMs: number,
): VoiceAttachment[] {
  const id = attachment.id || `f${Math.round(clockMs)}-${list.length}`;
  return lastOf([...list, { ...attachment, id }], ATTACHMENT_LIMIT);
}

/** The host without a leading "www.", or null for an address that is not a web link. */
export function linkDomain(url: string): string | null {
  if (!isWebUrl(url)) return null;
  return new URL(url).hostname.replace(/^www\./i, "");
}

/** A card for a web link, or null for any other address (nothing else may be opened from it). */
export function linkCard(
  url: unknown,
  title: unknown,
  snippet: unknown,
  kind: LinkCard["kind"],
): LinkCard | null {
  if (typeof url !== "string") return null;
  const domain = linkDomain(url);
  if (domain === null) return null;
  const host = new URL(url).hostname;
  return {
    url,
    title: typeof title === "string" && title.trim() ? title : host,
    snippet: typeof snippet === "string" ? snippet : "",
    kind,
    domain,
  };
}

/** A card joins once per URL, and only the last 12 stay. */
export function addLinkCards(list: readonly LinkCard[], cards: readonly LinkCard[]): LinkCard[] {
  let next = [...list];
  for (const card of cards) {
    if (next.some((known) => known.url === card.url)) continue;
    next = lastOf([...next, card], LINK_CARD_LIMIT);
  }
  return next;
}

const TOOL_LABELS: Record<string, string> = {
  web_search: "Buscando en internet",
  get_news: "Buscando noticias",
  rag_search: "Revisando tus documentos",
  what_am_i_seeing: "Mirando tu pantalla",
  open_app: "Abriendo la aplicación",
  open_url: "Abriendo el enlace",
  save_memory: "Tomando nota",
  query_memories: "Recordando",
  create_event: "Agendando",
  query_events: "Revisando tu agenda",
  get_weather: "Consultando el clima",
  get_crypto_price: "Consultando precios",
  control_device: "Controlando el dispositivo",
  list_devices: "Revisando tus dispositivos",
  search_files: "Buscando tu archivo",
  read_file_content: "Leyendo el archivo",
  summarize_file: "Resumiendo el archivo",
  gmail_search: "Revisando tu correo",
  gmail_summarize_inbox: "Resumiendo tu bandeja",
  create_item: "Anotando",
  add_list_item: "Añadiendo a tu lista",
  search_items: "Buscando en tus cosas",
};

/** What the assistant is doing, told by the tool it called. */
export function activityLabel(tool: string, args: Record<string, unknown> | null): string {
  if (tool === "open_app" && typeof args?.name === "string" && args.name.trim()) {
    return `Abriendo ${args.name}`;
  }
  if (tool === "open_url" && typeof args?.url === "string") {
    const domain = linkDomain(args.url);
    if (domain) return `Abriendo ${domain}`;
  }
  return Object.hasOwn(TOOL_LABELS, tool) ? TOOL_LABELS[tool] : "Pensando";
}

/** A status text as activity: without a trailing "..." or "…". */
export const statusActivity = (text: string) => text.replace(/(?:\.\.\.|…)$/, "").trim();

const GOODBYE = new RegExp(
  "^\\s*(?:(?:ok|okay|bueno|ya|muchas gracias|gracias)[\\s,.!]*)?" +
    "(?:adi[oó]s|hasta luego|hasta mañana|nos vemos|eso es todo|eso ser[ií]a todo|es todo|" +
    "ya es todo|terminamos|(?:terminar|termina)\\s+(?:la\\s+)?(?:conversaci[oó]n|pl[aá]tica))" +
    "(?:[\\s,.!¡]+[^\\s,.!¡?]+){0,2}[\\s.,!?]*$",
  "iu",
);

/** The whole utterance says goodbye, with at most two more words after it. */
export const isGoodbye = (text: string) => GOODBYE.test(text);

/** The text attachments as the chat request's `files_context`, or undefined without any. */
export function filesContext(attachments: readonly VoiceAttachment[]): string | undefined {
  const parts = attachments
    .filter((attachment) => attachment.kind === "text")
    .map((attachment) => `[ARCHIVO ADJUNTO: ${attachment.name}]\n${attachment.text ?? ""}`);
  return parts.length > 0 ? parts.join("\n\n———\n\n") : undefined;
}

/** The Base64 texts of the image attachments, or undefined without any. */
export function attachedImages(attachments: readonly VoiceAttachment[]): string[] | undefined {
  const images = attachments
    .filter((attachment) => attachment.kind === "image" && attachment.base64)
    .map((attachment) => attachment.base64 as string);
  return images.length > 0 ? images : undefined;
}
