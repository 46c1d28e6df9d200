// The text chat's routes: the streamed answer, and the conversations kept in memory per profile
// (UUID ids, numeric message ids, pages before a message id, the briefing that cannot be deleted).
// Failures of single calls come from `box.script`, which also takes `:id` in its paths.
import { randomUUID } from "node:crypto";
import {
  detail,
  isAnswer,
  requireUser,
  type Answer,
  type FakeBox,
  type RequestContext,
} from "../server";
import type { FakeConversation } from "../state";
import { storedText } from "../userFiles";
import { demoOpenUrl, demoStageLine } from "./desktop";
import { noteFromChat } from "./organiser";
import { bodyOf } from "./shell";
import { makeWavBase64 } from "./voice";

/** One line of a streamed answer, with its line feed. */
export const chatLine = (line: Record<string, unknown>) => `${JSON.stringify(line)}\n`;

/** An answer with a line of every kind the chat reads, in the order a box would send them. */
export function everyKindAnswer(): Record<string, unknown>[] {
  return [
    { type: "status", content: "Buscando en tus notas", icon: "search" },
    { type: "thinking", content: "El usuario pregunta " },
    { type: "thinking", content: "por su lista." },
    { type: "tool_call", name: "items.search", args: { q: "lista" } },
    { type: "tool_result", name: "items.search", ok: true },
    { type: "text", content: "Tu lista tiene " },
    { type: "text", content: "tres cosas: café, pan y ñoquis 🍝." },
    { type: "audio", content: "UklGRg==" },
    { type: "memory_saved", content: "Te gustan los ñoquis" },
    { type: "item_changed", op: "item_updated", content: { id: 7, title: "Compras" } },
    {
      type: "file_created",
      content: { name: "lista.md", ext: ".md", size: 42, rel_path: "Documentos/lista.md" },
    },
    {
      type: "file_attached",
      content: {
        name: "foto.jpg",
        ext: ".jpg",
        size: 2048,
        rel_path: "Imágenes/foto.jpg",
        download_url: "/files/download?path=Im%C3%A1genes%2Ffoto.jpg",
      },
    },
    { type: "document_updated", content: { rel_path: "Documentos/lista.md", content: "# Lista" } },
    { type: "timing", ms: 120 },
    { type: "error", content: "herramienta lenta" },
    { type: "usage", eval_count: 21, eval_duration: 900_000_000 },
  ];
}

/** Cuts a text's UTF-8 bytes at the given offsets, so a chunk may end inside a character. */
export function cutBytes(text: string, offsets: number[]): Uint8Array[] {
  const bytes = new TextEncoder().encode(text);
  const cuts = [0, ...offsets.filter((o) => o > 0 && o < bytes.length), bytes.length];
  return cuts.slice(1).map((end, i) => bytes.slice(cuts[i], end));
}

/** Adds a conversation of `count` alternating messages to a profile and gives it. */
export function seedConversation(
  box: FakeBox,
  count: number,
  options: { profileId?: string; title?: string; content?: (n: number) => string } = {},
): FakeConversation {
  const at = new Date(box.clock.now()).toISOString();
  const conversation: FakeConversation = {
    id: randomUUID(),
    profileId: options.profileId ?? "p-ana",
    title: options.title ?? "Conversación sembrada",
    kind: "normal",
    created_at: at,
    updated_at: at,
    incognito: false,
    messages: [],
  };
  for (let n = 1; n <= count; n += 1) {
    conversation.messages.push({
      id: box.state.nextMessageId++,
      role: n % 2 === 1 ? "user" : "assistant",
      content: options.content?.(n) ?? `mensaje ${n}`,
      created_at: at,
    });
  }
  box.state.conversations.push(conversation);
  return conversation;
}

const folded = (text: string) =>
  text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();

// A demo document answer long enough to show how the chat holds up while a long answer streams:
// about 15 KB of Markdown (headings, paragraphs with links, lists, tables, code) in small pieces,
// paced quicker than the short answers so that it still ends in a few seconds.
const DRAFT_SECTIONS = 32;
const DRAFT_PIECE_CHARS = 30;
const DRAFT_PACE_MS = 3;
const ANSWER_PACE_MS = 30;

function draftPieces(message: string): string[] {
  let text = `\n\n# Borrador: ${message}\n\n`;
  for (let n = 1; n <= DRAFT_SECTIONS; n += 1) {
    text +=
      `## Parte ${n}\n\nEsta parte cuenta lo **esencial** del tema y enlaza a ` +
      `[una referencia](https://example.org/parte/${n}) para leer más. Sigue un párrafo corrido ` +
      `con _matices_, \`código en línea\` y una frase más para que pese como un texto real.\n\n` +
      `- primer punto de la parte ${n}\n- segundo punto\n  1. un detalle\n  2. otro detalle\n\n` +
      `| paso | quién | cuándo |\n| - | - | - |\n| ${n} | Ana | lunes |\n| ${n + 1} | Luis | martes |\n\n` +
      "```js\nconst parte = " +
      n +
      ";\nconsole.log(`parte ${parte}`);\n```\n\n";
  }
  const pieces: string[] = [];
  for (let at = 0; at < text.length; at += DRAFT_PIECE_CHARS)
    pieces.push(text.slice(at, at + DRAFT_PIECE_CHARS));
  return pieces;
}

/**
 * The demo answer: reasoning, a status and the echoed text with its token counts; a message that
 * asks for a document, a note or a memory also gets the line that does it, and one that asks to
 * open something ("abre") sends the desktop an open_url command, so a person trying the program
 * sees the studio, the item bar, the memory note and the desktop agent at work.
 */
export function demoAnswer(box: FakeBox, profileId: string, message: string) {
  const words = folded(message);
  const lines: Record<string, unknown>[] = [
    { type: "status", content: "Pensando", icon: "brain" },
    { type: "thinking", content: "Leo lo que me escribiste." },
    { type: "text", content: "Recibí tu mensaje: " },
    { type: "text", content: `«${message}».` },
  ];
  if (words.includes("documento")) {
    const n = box.state.userFiles.size + 1;
    const name = `borrador-${n}.md`;
    const relPath = `documentos/${name}`;
    const content = `# Borrador ${n}\n\n${message}\n`;
    box.state.userFiles.set(relPath, storedText(name, content));
    for (const piece of draftPieces(message)) lines.push({ type: "text", content: piece });
    lines.push({ type: "text", content: "Te dejé un borrador." });
    lines.push({
      type: "file_created",
      content: { name, ext: ".md", size: Buffer.byteLength(content), rel_path: relPath },
    });
  }
  if (words.includes("anota") || words.includes("apunta")) {
    const id = noteFromChat(box, profileId, message.slice(0, 60));
    lines.push({
      type: "item_changed",
      op: "item_created",
      content: { id, kind: "note", title: message.slice(0, 60) },
    });
  }
  if (words.includes("recuerda")) lines.push({ type: "memory_saved", content: message });
  const shown = demoStageLine(box, words);
  if (shown) lines.push({ type: "text", content: " Te lo muestro." }, shown);
  if (words.includes("abre")) {
    // The box asks the desktop to open it, over the profile's own notifications socket.
    lines.push({ type: "text", content: " Lo abro en tu computadora." });
    box.notify(demoOpenUrl(message), profileId);
  }
  lines.push({ type: "usage", eval_count: 12, eval_duration: 400_000_000 });
  return lines;
}

const summary = (c: FakeConversation) => ({
  id: c.id,
  title: c.title,
  created_at: c.created_at,
  updated_at: c.updated_at,
  kind: c.kind,
});

export function installChatRoutes(box: FakeBox): void {
  const { state } = box;
  const now = () => new Date(box.clock.now()).toISOString();

  // The signed-in profile's conversation named in the path, or the answer that refuses it.
  function owned(ctx: RequestContext): FakeConversation | Answer {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const found = state.conversations.find(
      (c) => c.id === ctx.params.id && c.profileId === claims.sub,
    );
    return found ?? { status: 404, body: detail.text("Conversación no encontrada") };
  }
  const isConversation = (value: FakeConversation | Answer): value is FakeConversation =>
    "messages" in value;

  box.route("POST", "chat/stream", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const body = bodyOf(ctx);
    const message = typeof body.message === "string" ? body.message : "";
    const lines = demoAnswer(box, claims.sub, message);
    if (typeof body.voice === "string" && body.voice !== "") {
      lines.push({ type: "audio", content: makeWavBase64(700) });
    }
    const draft = folded(message).includes("documento");
    return { chunks: lines.map(chatLine), chunkDelayMs: draft ? DRAFT_PACE_MS : ANSWER_PACE_MS };
  });

  box.route("GET", "conversations/", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const limit = Number(ctx.query.get("limit") ?? 50) || 50;
    const mine = state.conversations
      .filter((c) => c.profileId === claims.sub)
      .sort((a, b) => b.updated_at.localeCompare(a.updated_at))
      .slice(0, limit);
    return { body: mine.map(summary) };
  });

  box.route("POST", "conversations/", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const title = bodyOf(ctx).title;
    if (typeof title !== "string") return { status: 422, body: detail.list("title requerido") };
    const at = now();
    const conversation: FakeConversation = {
      id: randomUUID(),
      profileId: claims.sub,
      title,
      kind: "normal",
      created_at: at,
      updated_at: at,
      incognito: false,
      messages: [],
    };
    state.conversations.push(conversation);
    return { status: 201, body: summary(conversation) };
  });

  box.route("POST", "conversations/:id/messages", (ctx) => {
    const found = owned(ctx);
    if (!isConversation(found)) return found;
    const { role, content } = bodyOf(ctx);
    if ((role !== "user" && role !== "assistant") || typeof content !== "string") {
      return { status: 422, body: detail.list("role y content requeridos") };
    }
    const stored = { id: state.nextMessageId++, role, content, created_at: now() } as const;
    found.messages.push({ ...stored });
    found.updated_at = stored.created_at;
    return { status: 201, body: stored };
  });

  box.route("GET", "conversations/:id/messages", (ctx) => {
    const found = owned(ctx);
    if (!isConversation(found)) return found;
    const limit = Number(ctx.query.get("limit") ?? 40) || 40;
    const before = ctx.query.get("before_id");
    const older =
      before === null ? found.messages : found.messages.filter((m) => m.id < Number(before));
    return { body: older.slice(Math.max(0, older.length - limit)) };
  });

  box.route("POST", "conversations/:id/generate-title", (ctx) => {
    const found = owned(ctx);
    if (!isConversation(found)) return found;
    const first = found.messages.find((m) => m.role === "user")?.content ?? "";
    found.title = `Sobre ${first.split(/\s+/).slice(0, 3).join(" ")}`.trim();
    return { body: { title: found.title } };
  });

  box.route("PATCH", "conversations/:id/title", (ctx) => {
    const found = owned(ctx);
    if (!isConversation(found)) return found;
    const title = bodyOf(ctx).title;
    if (typeof title !== "string" || title.trim() === "") {
      return { status: 422, body: detail.list("title requerido") };
    }
    found.title = title;
    return { body: summary(found) };
  });

  box.route("PATCH", "conversations/:id/incognito", (ctx) => {
    const found = owned(ctx);
    if (!isConversation(found)) return found;
    const enabled = bodyOf(ctx).enabled;
    if (typeof enabled !== "boolean")
      return { status: 422, body: detail.list("enabled requerido") };
    found.incognito = enabled;
    return { body: { ok: true } };
  });

  box.route("DELETE", "conversations/:id", (ctx) => {
    const found = owned(ctx);
    if (!isConversation(found)) return found;
    if (found.kind === "briefing") {
      return { status: 403, body: detail.text("El resumen del día no se borra") };
    }
    state.conversations.splice(state.conversations.indexOf(found), 1);
    return { status: 204 };
  });
}
