import { describe, expect, it } from "vitest";
import { createStreamSlot, readEvents, type StreamEvent } from "./eventStream";

const bytes = (text: string) => new TextEncoder().encode(text);

function streamOf(chunks: Uint8Array[]): ReadableStream<Uint8Array> {
  return new ReadableStream({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk);
      controller.close();
    },
  });
}

async function eventsOf(chunks: (string | Uint8Array)[]): Promise<StreamEvent[]> {
  const seen: StreamEvent[] = [];
  await readEvents(streamOf(chunks.map((c) => (typeof c === "string" ? bytes(c) : c))), (e) =>
    seen.push(e),
  );
  return seen;
}

describe("the linking stream's reader", () => {
  const accent = bytes('event: qr\ndata: {"qr":"año"}\n\n');
  const cut = accent.indexOf(0xc3) + 1; // inside the two bytes of "ñ"

  it.each<[string, (string | Uint8Array)[], StreamEvent[]]>([
    [
      "a block without a name is a message",
      ['data: {"a":1}\n\n'],
      [{ event: "message", data: { a: 1 } }],
    ],
    [
      "several data lines are joined with a line break",
      ['event: qr\ndata: {"qr":\ndata:   "x"}\n\n'],
      [{ event: "qr", data: { qr: "x" } }],
    ],
    [
      "an empty data is an empty object",
      ["event: connected\ndata:\n\n"],
      [{ event: "connected", data: {} }],
    ],
    [
      "a block that is not JSON is skipped and the next one still comes",
      ["event: qr\ndata: {roto\n\n", 'event: code\ndata: {"code":"ABCD1234"}\n\n'],
      [{ event: "code", data: { code: "ABCD1234" } }],
    ],
    [
      "CRLF line ends",
      ['event: qr\r\ndata: {"qr":"q"}\r\n\r\n'],
      [{ event: "qr", data: { qr: "q" } }],
    ],
    [
      "a CRLF cut between its two characters",
      ['event: qr\r\ndata: {"qr":"q"}\r', "\n\r\nevent: timeout\r\n\r\n"],
      [
        { event: "qr", data: { qr: "q" } },
        { event: "timeout", data: {} },
      ],
    ],
    [
      "a block split across chunks",
      ["eve", "nt: code\nda", 'ta: {"code":"AB', 'CD1234"}\n', "\n"],
      [{ event: "code", data: { code: "ABCD1234" } }],
    ],
    [
      "a multi-byte character split across chunks",
      [accent.slice(0, cut), accent.slice(cut)],
      [{ event: "qr", data: { qr: "año" } }],
    ],
    [
      "a last block without a blank line",
      ["event: timeout\ndata: {}"],
      [{ event: "timeout", data: {} }],
    ],
    ["comment lines and empty blocks give nothing", [": ping\n\n\n\n"], []],
  ])("%s", async (_name, chunks, expected) => {
    expect(await eventsOf(chunks)).toEqual(expected);
  });

  it("an aborted reader hands on nothing more", async () => {
    const controller = new AbortController();
    const seen: string[] = [];
    let push: (text: string) => void = () => undefined;
    const body = new ReadableStream<Uint8Array>({
      start(c) {
        push = (text) => c.enqueue(bytes(text));
      },
    });
    const done = readEvents(
      body,
      (e) => {
        seen.push(e.event);
        controller.abort();
      },
      controller.signal,
    );
    push("event: qr\ndata: {}\n\nevent: code\ndata: {}\n\n");
    await done;
    expect(seen).toEqual(["qr"]);
  });
});

describe("one stream per panel", () => {
  it("a new start aborts the one before, and stop ends the last", () => {
    const signals: AbortSignal[] = [];
    const slot = createStreamSlot((_path, _on, signal) => {
      signals.push(signal);
      return new Promise(() => undefined);
    });
    slot.start("a", () => undefined);
    slot.start("b", () => undefined);
    expect(signals.map((s) => s.aborted)).toEqual([true, false]);
    slot.stop();
    expect(signals[1]?.aborted).toBe(true);
    expect(slot.open).toBe(false);
  });
});
