// The fallback recorder's file: 16-bit mono PCM behind the 44-byte RIFF header every transcriber
// reads. The blocks are put into the Blob as they came, so finishing a minute of speech copies it
// once, into the file, and never walks its samples on the page.

export const WAV_TYPE = "audio/wav";
export const WAV_HEADER_BYTES = 44;
const BYTES_PER_SAMPLE = 2;

/** The header of a mono 16-bit PCM file of `sampleCount` samples. */
export function wavHeader(sampleCount: number, sampleRate: number): ArrayBuffer {
  const dataBytes = sampleCount * BYTES_PER_SAMPLE;
  const header = new ArrayBuffer(WAV_HEADER_BYTES);
  const view = new DataView(header);
  const text = (at: number, word: string) => {
    for (let i = 0; i < word.length; i += 1) view.setUint8(at + i, word.charCodeAt(i));
  };
  text(0, "RIFF");
  view.setUint32(4, WAV_HEADER_BYTES - 8 + dataBytes, true);
  text(8, "WAVE");
  text(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * BYTES_PER_SAMPLE, true);
  view.setUint16(32, BYTES_PER_SAMPLE, true);
  view.setUint16(34, 8 * BYTES_PER_SAMPLE, true);
  text(36, "data");
  view.setUint32(40, dataBytes, true);
  return header;
}

/** The blocks, in order, as one WAV file. */
export function wavBlob(blocks: readonly Int16Array<ArrayBuffer>[], sampleRate: number): Blob {
  const samples = blocks.reduce((sum, block) => sum + block.length, 0);
  return new Blob([wavHeader(samples, sampleRate), ...blocks], { type: WAV_TYPE });
}

export interface DecodedWav {
  sampleRate: number;
  channels: number;
  bitsPerSample: number;
  /** The data chunk's length in seconds. */
  seconds: number;
  /** The data chunk, as 16-bit samples when the file holds 16-bit PCM. */
  samples: Int16Array | null;
}

/**
 * Reads a PCM WAV file chunk by chunk (other writers put LIST chunks before the data); null when it
 * is not one.
 */
export function readWav(bytes: Uint8Array): DecodedWav | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const word = (at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));
  if (bytes.length < WAV_HEADER_BYTES || word(0) !== "RIFF" || word(8) !== "WAVE") return null;
  let format: Omit<DecodedWav, "seconds" | "samples"> | null = null;
  let at = 12;
  while (at + 8 <= bytes.length) {
    const id = word(at);
    const size = view.getUint32(at + 4, true);
    const body = at + 8;
    if (id === "fmt " && size >= 16 && body + 16 <= bytes.length) {
      if (view.getUint16(body, true) !== 1) return null;
      format = {
        channels: view.getUint16(body + 2, true),
        sampleRate: view.getUint32(body + 4, true),
        bitsPerSample: view.getUint16(body + 14, true),
      };
    } else if (id === "data") {
      if (!format || format.sampleRate === 0 || format.channels === 0) return null;
      const end = Math.min(bytes.length, body + size);
      const frameBytes = format.channels * (format.bitsPerSample / 8);
      const data = bytes.slice(body, end);
      return {
        ...format,
        seconds: Math.floor(data.length / frameBytes) / format.sampleRate,
        samples:
          format.bitsPerSample === 16
            ? new Int16Array(data.buffer, 0, Math.floor(data.length / 2))
            : null,
      };
    }
    at = body + size + (size % 2);
  }
  return null;
}
