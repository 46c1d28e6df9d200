// Whether anything keeps the voice busy: the engine itself or one of the sources other screens
// register (a typed answer streaming, the voice overlay, the box's nightly processing).
import type { VoiceState } from "./voiceEngine";

export interface VoiceBusySource {
  id: string;
  label: string;
  isBusy: boolean;
  interrupt?: () => void;
}

/** The engine as the registry sees it. */
export interface VoiceBusyEngine {
  state: VoiceState;
  interrupt(): void;
}

export interface VoiceBusyState {
  /** The engine is not idle or a source is busy. */
  isBusy: boolean;
  voiceBusy: boolean;
  /** Some registered source is busy. */
  externalBusy: boolean;
  busyLabel: string;
  /** Stops the engine when it is busy and every busy source. */
  interrupt(): void;
  /**
   * Whether the engine or a source other than `id` is busy, and the label to show for it: what
   * holds a screen that is itself registered as source `id`.
   */
  besides(id: string): { busy: boolean; label: string };
}

export const IDLE_ENGINE: VoiceBusyEngine = { state: "idle", interrupt: () => undefined };

const ENGINE_LABELS: Record<Exclude<VoiceState, "idle">, string> = {
  listening: "Escuchando",
  processing: "Pensando",
  speaking: "Respondiendo",
};

/** Sources in registration order; the engine's own label comes before any source's. */
export function voiceBusyState(
  engine: VoiceBusyEngine,
  sources: readonly VoiceBusySource[],
): VoiceBusyState {
  const busy = sources.filter((source) => source.isBusy);
  const voiceBusy = engine.state !== "idle";
  const externalBusy = busy.length > 0;
  const busyLabel = engine.state !== "idle" ? ENGINE_LABELS[engine.state] : (busy[0]?.label ?? "");
  return {
    isBusy: voiceBusy || externalBusy,
    voiceBusy,
    externalBusy,
    busyLabel,
    interrupt() {
      if (voiceBusy) engine.interrupt();
      for (const source of busy) source.interrupt?.();
    },
    besides(id) {
      const other = busy.find((source) => source.id !== id);
      if (engine.state !== "idle") return { busy: true, label: ENGINE_LABELS[engine.state] };
      return { busy: other !== undefined, label: other?.label ?? "" };
    },
  };
}

/** The registered sources, kept outside React so a registration re-renders only the readers. */
export class VoiceBusyRegistry {
  private sources: VoiceBusySource[] = [];
  private readonly listeners = new Set<() => void>();

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  snapshot = (): readonly VoiceBusySource[] => this.sources;

  /** Registering again under an id replaces that entry in its place. */
  set(source: VoiceBusySource): void {
    const at = this.sources.findIndex((known) => known.id === source.id);
    const known = this.sources[at];
    if (
      known &&
      known.label === source.label &&
      known.isBusy === source.isBusy &&
      known.interrupt === source.interrupt
    )
      return;
    this.sources =
      at < 0
        ? [...this.sources, source]
        : this.sources.map((entry, index) => (index === at ? source : entry));
    this.changed();
  }

  remove(id: string): void {
    if (!this.sources.some((source) => source.id === id)) return;
    this.sources = this.sources.filter((source) => source.id !== id);
    this.changed();
  }

  private changed(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
