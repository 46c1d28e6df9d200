import { useCallback, useEffect, useRef, useState } from "react";
import { apiFetch, apiUrl, detailText, type Fetcher } from "../../shell/client";
import { playUrl } from "../audioOutput";
import { pageObjectUrls } from "../speechQueue";

export type SampleAnswer = { ok: true; audio: Blob } | { ok: false; detail: string | null };

/** A tone's sample from the box: its text in the given voice and engine, in Spanish. */
export async function fetchSample(
  path: "voice/synthesize" | "voice/preview",
  text: string,
  voice: { voiceId?: string; engine?: string },
  request: Fetcher = apiFetch,
): Promise<SampleAnswer> {
  const form = new FormData();
  form.set("text", text);
  if (voice.voiceId) form.set("voice", voice.voiceId);
  if (voice.engine) form.set("engine", voice.engine);
  form.set("lang", "es");
  try {
    const response = await request(apiUrl(path), { method: "POST", body: form });
    if (!response.ok) {
      let body: unknown = null;
      try {
        body = await response.json();
      } catch {
        // An answer that is not JSON tells nothing more.
      }
      return { ok: false, detail: detailText(body) };
    }
    return { ok: true, audio: await response.blob() };
  } catch {
    return { ok: false, detail: null };
  }
}

/**
 * One sample at a time: a new one stops the playing one, pressing the playing one only stops it,
 * and the sound's address is freed when it ends, stops or the panel closes.
 */
export function useSamplePlayer() {
  const [playing, setPlaying] = useState<string | null>(null);
  const current = useRef<{ id: string; stop(): void } | null>(null);
  const turn = useRef(0);

  const stop = useCallback(() => {
    turn.current += 1;
    current.current?.stop();
    current.current = null;
    setPlaying(null);
  }, []);

  useEffect(() => stop, [stop]);

  /** Plays what `load` brings for `id`; resolves with the failed answer, if it failed. */
  const toggle = useCallback(
    async (id: string, load: () => Promise<SampleAnswer>): Promise<SampleAnswer | null> => {
      const wasPlaying = current.current?.id === id;
      stop();
      if (wasPlaying) return null;
      const mine = turn.current;
      setPlaying(id);
      const answer = await load();
      if (turn.current !== mine) return null;
      if (!answer.ok) {
        setPlaying(null);
        return answer;
      }
      const url = pageObjectUrls.create(answer.audio);
      const clip = playUrl(url);
      let freed = false;
      const free = () => {
        if (freed) return;
        freed = true;
        pageObjectUrls.revoke(url);
      };
      current.current = {
        id,
        stop: () => {
          clip.stop();
          free();
        },
      };
      void clip.done.then(() => {
        free();
        if (turn.current === mine) {
          current.current = null;
          setPlaying(null);
        }
      });
      return null;
    },
    [stop],
  );

  return { playing, toggle, stop };
}
