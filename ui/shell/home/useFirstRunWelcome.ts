// The first landing after the first-run ritual: the key the ritual left is read once and removed,
// a welcome layer covers the window and fades, and then the assistant asks its first question,
// spoken unless the box is silenced, written when the speech cannot be had.
import { useEffect, useRef, useState } from "react";
import { readSession, removeSession } from "../../platform";
import { useSilentMode, useVoice } from "../../voice";
import { HOME_API, type HomeApi } from "./homeApi";
import {
  AWAKENED_KEY,
  readAwakened,
  WELCOME_TIMES,
  welcomeTexts,
  type Awakened,
  type WelcomeTexts,
} from "./landingRules";

export type WelcomeLayer = "shown" | "fading" | "gone";

export interface FirstRunWelcome {
  /** The welcome's texts when this landing is the first one, else null. */
  texts: WelcomeTexts | null;
  layer: WelcomeLayer;
}

export function useFirstRunWelcome(api: HomeApi = HOME_API): FirstRunWelcome {
  // Read in the initializer, removed in an effect: a second run of the initializer (a remount in
  // development) must still find the key.
  const [awakened] = useState<Awakened>(() => readAwakened(readSession(AWAKENED_KEY)));
  const [layer, setLayer] = useState<WelcomeLayer>(awakened.welcome ? "shown" : "gone");
  const { announceExternal } = useVoice();
  const silent = useSilentMode();
  const texts = awakened.welcome ? welcomeTexts(awakened.name) : null;

  useEffect(() => {
    if (awakened.welcome) removeSession(AWAKENED_KEY);
  }, [awakened]);

  // The greeting reads the silence and the engine as they are when it is due, not at mount.
  const latest = useRef({ silent: silent.engaged, announceExternal });
  latest.current = { silent: silent.engaged, announceExternal };

  useEffect(() => {
    if (!texts) return undefined;
    let alive = true;
    const timers = [
      window.setTimeout(() => setLayer("fading"), WELCOME_TIMES.fadeFrom),
      window.setTimeout(() => setLayer("gone"), WELCOME_TIMES.goneAt),
      window.setTimeout(() => {
        const notice = { label: texts.label, text: texts.question };
        if (latest.current.silent) {
          latest.current.announceExternal(notice);
          return;
        }
        void api.synthesize(texts.question).then((read) => {
          if (!alive) return;
          latest.current.announceExternal(
            read.ok ? { ...notice, audioDataB64: read.value } : notice,
          );
        });
      }, WELCOME_TIMES.greetAt),
    ];
    return () => {
      alive = false;
      timers.forEach((timer) => window.clearTimeout(timer));
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the welcome runs once per landing; the texts follow from the key read at mount
  }, [awakened, api]);

  return { texts, layer };
}
