// What the two "voice now" bars say about the engine's turn.
import type { VoiceEngineState } from "../../voice";

export interface ClassicNowBarText {
  /** The user's words, shown in italics, or a placeholder. */
  said: string;
  italic: boolean;
  answer: string;
}

/** The classic bar: the transcript while listening or thinking, the answer while speaking. */
export function classicNowBarText(
  voice: Pick<VoiceEngineState, "state" | "transcript" | "response">,
): ClassicNowBarText {
  const { state, transcript, response } = voice;
  switch (state) {
    case "listening":
      return transcript
        ? { said: transcript, italic: true, answer: "" }
        : { said: "Escuchando…", italic: false, answer: "" };
    case "processing":
      return transcript
        ? { said: transcript, italic: true, answer: "" }
        : { said: "Pensando…", italic: false, answer: "" };
    case "speaking":
      return { said: transcript, italic: transcript !== "", answer: response || "…" };
    case "idle":
      return { said: transcript, italic: transcript !== "", answer: response };
  }
}

export type V3NowBarMode = "oye" | "piensa" | "habla" | "listo";

export const LISTO_MS = 6_000;
export const CLASSIC_AFTER_ANSWER_MS = 5_500;
const TAIL_CHARS = 46;

/** The last 46 characters of an answer, cut at a word and led by "…"; a short one whole. */
export function answerTail(text: string): string {
  const trimmed = text.trim();
  if (trimmed.length <= TAIL_CHARS) return trimmed;
  const tail = trimmed.slice(-TAIL_CHARS);
  const space = tail.search(/\s/);
  // A tail that is one long word keeps its characters rather than losing them all.
  const cut = space < 0 ? tail : tail.slice(space).trimStart();
  return `…${cut}`;
}

export interface V3NowBarTexts {
  head: string;
  body: string;
  /** What the hidden live region announces. */
  live: string;
}

export function v3NowBarTexts(
  mode: V3NowBarMode,
  voice: Pick<VoiceEngineState, "transcript" | "response" | "activity" | "conversationMode">,
  agentName: string,
): V3NowBarTexts {
  const lead = voice.conversationMode ? "Plática · " : "";
  const said = voice.transcript;
  switch (mode) {
    case "oye":
      return {
        head: `${lead}Te escucho`,
        body: said ? `«${said}»` : "Habla cuando quieras",
        live: said ? `Dijiste: ${said}` : "Pensando",
      };
    case "piensa":
      return {
        head: `${lead}${voice.activity || "Pensando…"}`,
        body: said,
        live: said ? `Dijiste: ${said}` : "Pensando",
      };
    case "habla":
      return {
        head: `${lead}${agentName}`,
        body: answerTail(voice.response),
        live: `${agentName} te contesta en voz alta`,
      };
    case "listo":
      return {
        head: `${lead}${agentName}`,
        body: voice.response,
        live: `${agentName} terminó de contestar`,
      };
  }
}
