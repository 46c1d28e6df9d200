import { useEffect, useState } from "react";
import type { TtsEngine, TtsVoice } from "../voiceCatalogue";
import type { VoiceSettingsApi } from "./voiceApi";
import { assistantLanguageFirst } from "./voiceSettings";

export interface VoiceList {
  /** The engine these voices are of; null while the first list loads. */
  engine: TtsEngine | null;
  voices: TtsVoice[];
  loading: boolean;
}

/**
 * The voices of one engine, asked again whenever the engine or `round` changes; an answer for an
 * engine no longer shown is dropped, and a list that cannot be read is empty.
 */
export function useVoiceList(api: VoiceSettingsApi, engine: TtsEngine, round: number): VoiceList {
  const [list, setList] = useState<VoiceList>({ engine: null, voices: [], loading: true });
  useEffect(() => {
    let current = true;
    setList((before) => ({ ...before, loading: true }));
    void api.voices(engine).then((voices) => {
      // The assistant speaks Spanish: its voices lead the list and give the default choice.
      if (current) setList({ engine, voices: assistantLanguageFirst(voices), loading: false });
    });
    return () => {
      current = false;
    };
  }, [api, engine, round]);
  return list;
}
