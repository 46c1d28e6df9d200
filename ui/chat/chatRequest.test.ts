import { describe, expect, it } from "vitest";
import { buildChatRequest, historyForBox, storableMessages } from "./chatRequest";
import { errorBubble, restBubble } from "./failures";
import { withAttachmentMarker, withFileMarkers } from "./markers";
import { REQUEST_KEYS, requestKeysWithout } from "./testing/requestKeys";
import type { ChatMessage } from "./types";

const msg = (
  id: string,
  role: ChatMessage["role"],
  content: string,
  extra: Partial<ChatMessage> = {},
) => ({ id, role, content, timestamp: "10:00", ...extra }) as ChatMessage;

const now = new Date("2026-12-15T18:00:00.000Z");
const base = { text: "Hola", history: [], incognito: false, now, timeZone: "America/Mexico_City" };

describe("chat request", () => {
  it("puts the keys in the box's order and leaves absent ones out", () => {
    expect(Object.keys(buildChatRequest(base))).toEqual(
      requestKeysWithout("voice", "task_id", "images", "files_context", "active_document"),
    );
    const full = buildChatRequest({
      ...base,
      incognito: true,
      voice: "em_santa",
      taskId: 12,
      webSearch: true,
      think: false,
      attachments: [
        { name: "a.png", type: "image", base64: "IMG1" },
        { name: "b.pdf", type: "document", pages: ["P1", "P2"], text: "texto b" },
        { name: "c.txt", type: "document", text: "texto c" },
      ],
      activeDocument: { rel_path: "Documentos/n.md", content: "# n", extra: 1 } as never,
    });
    expect(Object.keys(full)).toEqual(REQUEST_KEYS);
    expect(full).toMatchObject({
      incognito: true,
      voice: "em_santa",
      task_id: 12,
      web_search: true,
      think: false,
      client_time: "2026-12-15T18:00:00.000Z",
      client_timezone: "America/Mexico_City",
      images: ["IMG1", "P1", "P2"],
      files_context: "texto b\n\ntexto c",
      active_document: { rel_path: "Documentos/n.md", content: "# n" },
    });
  });

  it.each([
    ["no voice", { voice: "" }, "voice"],
    ["no task", { taskId: null }, "task_id"],
    ["an image without its data", { attachments: [{ name: "a", type: "image" }] }, "images"],
    [
      "a document without text",
      { attachments: [{ name: "b", type: "document", text: "" }] },
      "files_context",
    ],
    ["no open document", { activeDocument: null }, "active_document"],
  ])("sends no key for %s", (_, extra, key) => {
    expect(buildChatRequest({ ...base, ...extra })).not.toHaveProperty(key);
  });

  it("defaults to no web search and to thinking", () => {
    expect(buildChatRequest(base)).toMatchObject({ web_search: false, think: true });
  });

  it("sends the history without markers and without the local bubbles, then this message", () => {
    const placeholder = msg("p", "assistant", "");
    const history = [
      msg("1", "user", withAttachmentMarker("mira", [{ name: "a.png", type: "image" }])),
      msg(
        "2",
        "assistant",
        withFileMarkers("<think>r</think>Listo", [
          { name: "n", ext: ".md", size: 1, rel_path: "n" },
        ]),
      ),
      msg("3", "user", "¿y ahora?"),
      restBubble({ detail: { message: "Descanso" } }, placeholder),
      msg("4", "user", "¿sigues?"),
      errorBubble("10:01"),
    ];
    expect(buildChatRequest({ ...base, history }).messages).toEqual([
      { role: "user", content: "mira" },
      { role: "assistant", content: "<think>r</think>Listo" },
      { role: "user", content: "¿y ahora?" },
      { role: "user", content: "¿sigues?" },
      { role: "user", content: "Hola" },
    ]);
  });

  it("keeps an answer that has not begun out only while it is the last message", () => {
    const list = [
      msg("1", "user", "a"),
      msg("2", "assistant", ""),
      msg("3", "user", "b"),
      msg("4", "assistant", ""),
    ];
    expect(storableMessages(list).map((m) => m.id)).toEqual(["1", "2", "3"]);
    expect(
      historyForBox([msg("1", "user", "a"), msg("2", "assistant", "", { createdFiles: [] })]),
    ).toEqual([{ role: "user", content: "a" }]);
  });
});

describe("rest bubble", () => {
  const placeholder = msg("p", "assistant", "");
  it.each([
    [
      "a detail object",
      { detail: { message: "Vuelvo a las 4", reason: "nce_running", remaining_seconds: 120 } },
      {
        content: "Vuelvo a las 4",
        meta: { rem: true, reason: "nce_running", remainingSeconds: 120 },
      },
    ],
    [
      "a body without detail",
      { message: "Ordenando recuerdos", remaining_seconds: 30 },
      {
        content: "Ordenando recuerdos",
        meta: { rem: true, reason: "rem_active", remainingSeconds: 30 },
      },
    ],
    [
      "a text detail",
      { detail: "Fase REM en curso" },
      { content: "Fase REM en curso", meta: { rem: true, reason: "rem_active" } },
    ],
    [
      "no body",
      null,
      {
        content: "Estoy en Fase REM, vuelvo en unos minutos.",
        meta: { rem: true, reason: "rem_active" },
      },
    ],
  ])("takes the empty answer's place for %s", (_, body, expected) => {
    expect(restBubble(body, placeholder)).toEqual({ ...placeholder, ...expected });
  });
});
