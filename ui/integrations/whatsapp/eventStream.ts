// The box's linking stream: Server-Sent Events read from an `apiFetch` answer, so the bearer token
// goes only where `apiFetch` sends it (an EventSource could not carry it). The block parser is pure;
// the reader feeds it text as it arrives, multi-byte characters and line ends cut anywhere.
import { apiFetch, apiUrl } from "../../shell/client";

export interface StreamEvent {
  event: string;
  data: Record<string, unknown>;
}

/** One block of lines (without its blank line): its event, or null when it holds nothing usable. */
export function parseBlock(block: string): StreamEvent | null {
  let event = "message";
  const data: string[] = [];
  let fields = 0;
  for (const line of block.split("\n")) {
    if (line.startsWith("event:")) {
      event = line.slice("event:".length).trim() || "message";
      fields += 1;
    } else if (line.startsWith("data:")) {
      data.push(line.slice("data:".length).trim());
      fields += 1;
    }
  }
  if (fields === 0) return null;
  const text = data.join("\n");
  if (text === "") return { event, data: {} };
  try {
    const value = JSON.parse(text) as unknown;
    return {
      event,
      data:
        value && typeof value === "object" && !Array.isArray(value)
          ? (value as Record<string, unknown>)
          : { value },
    };
  } catch {
    return null;
  }
}

/** Takes the complete blocks out of the text read so far; the unfinished tail stays. */
export function takeBlocks(buffer: string): { blocks: string[]; rest: string } {
  // A "\r" at the very end may be the first half of a "\r\n" still on its way.
  const held = buffer.endsWith("\r") ? "\r" : "";
  const text = (held ? buffer.slice(0, -1) : buffer).replace(/\r\n?/g, "\n");
  const pieces = text.split("\n\n");
  const rest = (pieces.pop() ?? "") + held;
  return { blocks: pieces.filter((piece) => piece !== ""), rest };
}

/** Feeds every event of a byte stream to `onEvent` until it ends; a last block needs no blank line. */
export async function readEvents(
  body: ReadableStream<Uint8Array>,
  onEvent: (event: StreamEvent) => void,
  signal?: AbortSignal,
): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let buffer = "";
  const stop = () => void reader.cancel().catch(() => undefined);
  signal?.addEventListener("abort", stop, { once: true });
  const emit = (blocks: string[]) => {
    for (const block of blocks) {
      if (signal?.aborted) return;
      const event = parseBlock(block);
      if (event) onEvent(event);
    }
  };
  try {
    for (;;) {
      if (signal?.aborted) return;
      const { done, value } = await reader.read();
      if (done) break;
      const taken = takeBlocks(buffer + decoder.decode(value, { stream: true }));
      buffer = taken.rest;
      emit(taken.blocks);
    }
    const last = takeBlocks(buffer + decoder.decode() + "\n\n");
    emit(last.blocks);
  } catch {
    // A cut connection or a cancel ends the stream like its end does.
  } finally {
    signal?.removeEventListener("abort", stop);
  }
}

export type OpenStream = (
  path: string,
  onEvent: (event: StreamEvent) => void,
  signal: AbortSignal,
) => Promise<void>;

/** Opens a stream under the box's API; a stream that fails to start simply gives no events. */
export const openBoxStream: OpenStream = async (path, onEvent, signal) => {
  let response: Response;
  try {
    response = await apiFetch(apiUrl(path), {
      signal,
      headers: { Accept: "text/event-stream" },
    });
  } catch {
    return;
  }
  if (!response.ok || !response.body) return;
  await readEvents(response.body, onEvent, signal);
};

/** The one stream a panel may hold: a new one aborts the old one, and `stop` ends it. */
export interface StreamSlot {
  start(path: string, onEvent: (event: StreamEvent) => void): void;
  stop(): void;
  readonly open: boolean;
}

export function createStreamSlot(open: OpenStream = openBoxStream): StreamSlot {
  let current: AbortController | null = null;
  const slot: StreamSlot = {
    start(path, onEvent) {
      slot.stop();
      const mine = new AbortController();
      current = mine;
      void open(
        path,
        (event) => {
          if (!mine.signal.aborted) onEvent(event);
        },
        mine.signal,
      ).finally(() => {
        if (current === mine) current = null;
      });
    },
    stop() {
      current?.abort();
      current = null;
    },
    get open() {
      return current !== null;
    },
  };
  return slot;
}

/** The linking stream's path for one number. */
export const qrPath = (id: string) => `integrations/whatsapp/${encodeURIComponent(id)}/qr`;
