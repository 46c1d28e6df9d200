// The landing's learning pill: the identity learning's progress, asked at mount and every 4 s (a
// failed ask waits for the next turn) until the box says the run ended or 60 asks were made.
import { useEffect, useState } from "react";
import { HOME_API, type HomeApi } from "./homeApi";
import {
  LEARNING_MAX_TRIES,
  LEARNING_POLL_MS,
  readLearningProgress,
  type LearningProgress,
} from "./landingRules";

/** The memories counted so far while the box is reading, else null (no pill). */
export function useLearningProgress(api: HomeApi = HOME_API): number | null {
  const [progress, setProgress] = useState<LearningProgress | null>(null);

  useEffect(() => {
    let alive = true;
    let tries = 0;
    let timer: number | null = null;
    const ask = async () => {
      tries += 1;
      const read = await api.deepProgress();
      if (!alive) return;
      if (read.ok) {
        const next = readLearningProgress(read.value);
        setProgress(next);
        if (next.finished) return;
      }
      if (tries < LEARNING_MAX_TRIES) timer = window.setTimeout(() => void ask(), LEARNING_POLL_MS);
    };
    void ask();
    return () => {
      alive = false;
      if (timer !== null) window.clearTimeout(timer);
    };
  }, [api]);

  return progress?.reading ? progress.memories : null;
}
