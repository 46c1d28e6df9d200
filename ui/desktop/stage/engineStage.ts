// The stage as the voice engine reaches it: every phrase is asked first, and what an answer
// attaches goes up on the stage while the main window is away.
import { routeStageUtterance, showCandidatesOnStage, showOnStage } from "./host";
import type { StageFocusView } from "./view";

export interface VoiceStageRoute {
  handled: boolean;
  focus?: { relPath: string; view?: StageFocusView } | null;
}

export interface VoiceStage {
  route(text: string, assistantName: string): Promise<VoiceStageRoute>;
  show(kind: "file" | "grid" | "series", payload: unknown): void;
}

export const DESKTOP_STAGE: VoiceStage = {
  async route(text, assistantName) {
    const routed = await routeStageUtterance(text, assistantName);
    if (routed.handled) return { handled: true };
    const { focus } = routed;
    if (!focus) return { handled: false, focus: null };
    return {
      handled: false,
      focus: { relPath: focus.rel_path, ...(focus.view ? { view: focus.view } : {}) },
    };
  },
  show(kind, payload) {
    if (kind === "file") void showOnStage(payload);
    else void showCandidatesOnStage(payload, kind);
  },
};
