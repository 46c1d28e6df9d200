import { describe, expect, it } from "vitest";
import { chatLine, cutBytes, everyKindAnswer } from "../../tests/fakebox/routes/chat";
import { createLineSplitter } from "../shell/kiosk";
import {
  applyToAnswer,
  emptyAnswer,
  parseStreamLine,
  withAnswer,
  type StreamEvent,
} from "./answerStream";
import type { ChatMessage } from "./types";

const placeholder: ChatMessage = { id: "a", role: "assistant", content: "", timestamp: "10:00" };

/** Feeds the chunks through the line framing and folds the events as the chat does. */
function readAnswer(chunks: Uint8Array[]) {
  let answer = emptyAnswer();
  const side: StreamEvent[] = [];
  const splitter = createLineSplitter((line) => {
    const event = parseStreamLine(line);
    if (!event) return;
    const next = applyToAnswer(answer, event);
    if (next) answer = next;
    else side.push(event);
  });
  for (const chunk of chunks) splitter.push(chunk);
  splitter.end();
  return { message: withAnswer(placeholder, answer), side };
}

const encode = (text: string) => [new TextEncoder().encode(text)];
const stream = everyKindAnswer().map(chatLine).join("");
const expected = readAnswer(encode(stream));

describe("streamed answer", () => {
  it("builds the message of every kind of line", () => {
    expect(expected.message).toEqual({
      ...placeholder,
      content:
        "<think>El usuario pregunta por su lista.</think>Tu lista tiene tres cosas: café, pan y ñoquis 🍝.",
      createdFiles: [{ name: "lista.md", ext: ".md", size: 42, rel_path: "Documentos/lista.md" }],
      attachedFiles: [
        {
          name: "foto.jpg",
          ext: ".jpg",
          size: 2048,
          rel_path: "Imágenes/foto.jpg",
          download_url: "/files/download?path=Im%C3%A1genes%2Ffoto.jpg",
        },
      ],
      usage: { eval_count: 21, eval_duration: 900_000_000 },
    });
    expect(expected.side.map((e) => e.type)).toEqual([
      "status",
      "diagnostic",
      "diagnostic",
      "audio",
      "memory_saved",
      "item_changed",
      "document_updated",
      "diagnostic",
      "diagnostic",
    ]);
  });

  it("gives the same message cut at every byte, inside two- and four-byte characters too", () => {
    const length = new TextEncoder().encode(stream).length;
    for (let at = 1; at < length; at += 1) {
      expect(readAnswer(cutBytes(stream, [at]))).toEqual(expected);
    }
    const everyByte = Array.from({ length }, (_, i) => i + 1);
    expect(readAnswer(cutBytes(stream, everyByte))).toEqual(expected);
  });

  it("gives the same message with two lines a chunk, blank and CRLF lines, and bad lines", () => {
    const lines = everyKindAnswer().map(chatLine);
    const paired = lines.reduce<string[]>(
      (out, line, i) =>
        i % 2 ? [...out.slice(0, -1), out[out.length - 1] + line] : [...out, line],
      [],
    );
    expect(readAnswer(paired.map((c) => new TextEncoder().encode(c)))).toEqual(expected);
    const noisy = lines
      .map((line, i) => (i % 3 === 0 ? line.replace("\n", "\r\n") : line))
      .flatMap((line) => [
        line,
        "\n",
        "   \n",
        "no es json\n",
        '{"type":"desconocido"}\n',
        '{"type":"file_created","content":"x"}\n',
        '{"type":"text"\n',
      ])
      .join("");
    expect(readAnswer(encode(noisy))).toEqual(expected);
  });

  it.each(everyKindAnswer().map((line) => [line.type, line] as const))(
    "keeps a last %s line that has no line feed",
    (_, line) => {
      const whole = readAnswer(encode(stream + chatLine(line)));
      expect(readAnswer(encode(stream + JSON.stringify(line)))).toEqual(whole);
    },
  );

  it.each([
    [
      "an item that is not an object",
      { type: "item_changed", content: [1, 2] },
      { type: "item_changed", op: "item_created", item: {} },
    ],
    [
      "an item without content",
      { type: "item_changed", op: "item_deleted" },
      { type: "item_changed", op: "item_deleted", item: {} },
    ],
    [
      "a status without icon",
      { type: "status", content: "Buscando" },
      { type: "status", text: "Buscando" },
    ],
    ["a document without text", { type: "document_updated", content: { rel_path: "a.md" } }, null],
    ["a file that is not an object", { type: "file_attached", content: "foto.jpg" }, null],
    ["text that is not text", { type: "text", content: 5 }, null],
    ["usage without numbers", { type: "usage", eval_count: "5" }, null],
    ["no type", { content: "x" }, null],
    ["a list", [1], null],
  ])("reads %s", (_, line, event) => {
    expect(parseStreamLine(JSON.stringify(line))).toEqual(event);
  });
});
