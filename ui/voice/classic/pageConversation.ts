// The voice conversation's meter and timers in the chat page.
import { CONVERSATION_FFT_SIZE, timeDomainLevel } from "./conversationRules";
import type { RoomMeter } from "./conversation";

const audioContextClass = (): typeof AudioContext =>
  window.AudioContext ??
  (window as unknown as { webkitAudioContext: typeof AudioContext }).webkitAudioContext;

/** An analyser on the stream whose level is the RMS of its time-domain buffer. */
export function openRoomMeter(stream: MediaStream): RoomMeter {
  const context = new (audioContextClass())();
  try {
    const analyser = context.createAnalyser();
    analyser.fftSize = CONVERSATION_FFT_SIZE;
    context.createMediaStreamSource(stream).connect(analyser);
    const samples = new Uint8Array(analyser.frequencyBinCount);
    return {
      level() {
        analyser.getByteTimeDomainData(samples);
        return timeDomainLevel(samples);
      },
      close: () => void context.close().catch(() => undefined),
    };
  } catch (error) {
    void context.close().catch(() => undefined);
    throw error;
  }
}

export function every(ms: number, tick: () => void): () => void {
  const id = setInterval(tick, ms);
  return () => clearInterval(id);
}
