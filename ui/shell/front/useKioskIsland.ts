// What the kiosk page tells the island: a greeting once it opens, the voice state on every change,
// the level while it listens or speaks, and everything again when an island page says hello. The
// island bus is handed in: the desktop's by default, a recording one in tests.
import { useEffect, useRef } from "react";
import {
  emitIslandAccent,
  emitIslandAmplitude,
  emitIslandNotify,
  emitIslandState,
  emitIslandVoz,
  onIslandHello,
  pushMainVisibility,
  repositionIsland,
} from "../../desktop";
import type { IslandCaptions, VoiceState } from "../../voice";

export interface IslandGreeting {
  title: string;
  body: string;
}

/** The island bus as the kiosk page uses it. */
export interface KioskIsland {
  emitIslandNotify(notice: IslandGreeting): void;
  emitIslandState(state: VoiceState): void;
  emitIslandAmplitude(level: number): void;
  emitIslandAccent(colour: string): void;
  repositionIsland(): void;
  pushMainVisibility(): void;
  /** The v3 page's captions: what was heard, what is said, what is being done. */
  emitIslandVoz(captions: IslandCaptions): void;
  /** Calls `handler` on each "island:hello"; returns the function that stops listening. */
  onIslandHello(handler: () => void): () => void;
}

const nothing = () => undefined;

export const NO_ISLAND: KioskIsland = {
  emitIslandNotify: nothing,
  emitIslandState: nothing,
  emitIslandAmplitude: nothing,
  emitIslandAccent: nothing,
  emitIslandVoz: nothing,
  repositionIsland: nothing,
  pushMainVisibility: nothing,
  onIslandHello: () => nothing,
};

/** The desktop's island bus; every call is silent outside the host. */
export const KIOSK_ISLAND_BUS: KioskIsland = {
  emitIslandNotify,
  emitIslandState,
  emitIslandAmplitude,
  emitIslandAccent,
  emitIslandVoz,
  repositionIsland,
  pushMainVisibility,
  onIslandHello,
};

export const ISLAND_GREETING: IslandGreeting = { title: "Velmora", body: "Listo para ayudarte" };
export const GREETING_DELAY_MS = 1600;
export const AMPLITUDE_EVERY_MS = 33;
export const ACCENT_DELAY_MS = 120;

const voiceActive = (state: VoiceState) => state === "listening" || state === "speaking";

/** The page's accent colour as the theme left it on the document. */
export function documentAccent(): string {
  return getComputedStyle(document.documentElement).getPropertyValue("--accent").trim();
}

export interface KioskIslandInput {
  island: KioskIsland;
  state: VoiceState;
  getAmplitude(): number;
  /** Any change of these re-sends the accent colour a moment later. */
  dark: boolean;
  themeId: string;
  accent?: () => string;
  /** The clock the level's spacing is measured on. */
  now?: () => number;
  /**
   * The v3 page's captions. With them the island gets the captions on each change and on a hello,
   * in place of the accent colour.
   */
  captions?: IslandCaptions;
}

export function useKioskIsland({
  island,
  state,
  getAmplitude,
  dark,
  themeId,
  accent = documentAccent,
  now = () => performance.now(),
  captions,
}: KioskIslandInput): void {
  const latest = useRef({ island, state, getAmplitude, accent, now, captions });
  latest.current = { island, state, getAmplitude, accent, now, captions };

  useEffect(() => {
    const timer = window.setTimeout(
      () => latest.current.island.emitIslandNotify(ISLAND_GREETING),
      GREETING_DELAY_MS,
    );
    return () => window.clearTimeout(timer);
  }, [island]);

  const wasActive = useRef(false);
  useEffect(() => {
    island.emitIslandState(state);
    const active = voiceActive(state);
    const started = active && !wasActive.current;
    wasActive.current = active;
    if (started) island.repositionIsland();
  }, [island, state]);

  const active = voiceActive(state);
  useEffect(() => {
    if (!active) return undefined;
    // A timer may run late on a busy page, never early; the clock decides: a tick that comes too
    // soon after the last level waits for the rest of the spacing instead of a whole period.
    let last = -Infinity;
    let timer = 0;
    const tick = () => {
      const { island: bus, getAmplitude: level, now: clock } = latest.current;
      const at = clock();
      const wait = AMPLITUDE_EVERY_MS - (at - last);
      if (wait > 0) {
        timer = window.setTimeout(tick, wait);
        return;
      }
      last = at;
      bus.emitIslandAmplitude(level());
      timer = window.setTimeout(tick, AMPLITUDE_EVERY_MS);
    };
    timer = window.setTimeout(tick, 0);
    return () => window.clearTimeout(timer);
  }, [active, island]);

  useEffect(
    () =>
      island.onIslandHello(() => {
        const { island: bus, state: current, accent: colour, captions: shown } = latest.current;
        bus.emitIslandState(current);
        bus.pushMainVisibility();
        if (shown) bus.emitIslandVoz(shown);
        else bus.emitIslandAccent(colour());
      }),
    [island],
  );

  const withCaptions = captions !== undefined;
  const { oye, dice, hace } = captions ?? { oye: "", dice: "", hace: "" };
  useEffect(() => {
    if (withCaptions) island.emitIslandVoz({ oye, dice, hace });
  }, [island, withCaptions, oye, dice, hace]);

  useEffect(() => {
    if (withCaptions) return undefined;
    const timer = window.setTimeout(
      () => latest.current.island.emitIslandAccent(latest.current.accent()),
      ACCENT_DELAY_MS,
    );
    return () => window.clearTimeout(timer);
  }, [island, dark, themeId, withCaptions]);
}
