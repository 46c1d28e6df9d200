// Newline-delimited JSON framing of the box's streamed answers. Bytes are decoded incrementally,
// so a line (or one multi-byte character) split over chunks comes out whole; blank lines are
// skipped, and a last line without its line feed is still delivered when the stream ends.

export type StreamEnd = "done" | "abort";

export interface LineSplitter {
  push(chunk: Uint8Array): void;
  end(): void;
}

export function createLineSplitter(onLine: (line: string) => void): LineSplitter {
  const decoder = new TextDecoder("utf-8");
  let buffer = "";
  const drain = () => {
    let at = buffer.indexOf("\n");
    while (at >= 0) {
      const line = buffer.slice(0, at).trim();
      buffer = buffer.slice(at + 1);
      if (line) onLine(line);
      at = buffer.indexOf("\n");
    }
  };
  return {
    push(chunk) {
      buffer += decoder.decode(chunk, { stream: true });
      drain();
    },
    end() {
      buffer += decoder.decode();
      drain();
      const rest = buffer.trim();
      buffer = "";
      if (rest) onLine(rest);
    },
  };
}

/** Reads a response body to its end, line by line; "abort" when the caller's signal stopped it. */
export async function readLines(
  body: ReadableStream<Uint8Array>,
  onLine: (line: string) => void,
  signal?: AbortSignal,
): Promise<StreamEnd> {
  const reader = body.getReader();
  const splitter = createLineSplitter(onLine);
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (value) splitter.push(value);
    }
  } catch (error) {
    if (signal?.aborted) return "abort";
    throw error;
  } finally {
    reader.releaseLock();
  }
  splitter.end();
  return "done";
}
