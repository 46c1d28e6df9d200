// A twentieth of a second of silence played on the user's click, before a run whose answer may be
// spoken: the page gets the right to play sound while the click still counts as the user's.

function silentWav(): string {
  const samples = 400;
  const bytes = new Uint8Array(44 + samples);
  const view = new DataView(bytes.buffer);
  const ascii = (at: number, word: string) =>
    [...word].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  ascii(0, "RIFF");
  view.setUint32(4, 36 + samples, true);
  ascii(8, "WAVEfmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, 1, true); // mono
  view.setUint32(24, 8000, true);
  view.setUint32(28, 8000, true);
  view.setUint16(32, 1, true);
  view.setUint16(34, 8, true);
  ascii(36, "data");
  view.setUint32(40, samples, true);
  bytes.fill(0x80, 44); // the midpoint of 8-bit samples is silence
  return `data:audio/wav;base64,${btoa(String.fromCharCode(...bytes))}`;
}

let source: string | null = null;

export function playSilentSound(): void {
  try {
    source ??= silentWav();
    void new Audio(source).play().catch(() => undefined);
  } catch {
    // A page without audio runs the agent all the same.
  }
}
