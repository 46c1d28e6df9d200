// The notes editor's saving, outside React: every change marks the text unsaved and saves it 1.2 s
// after the last one. Only one write is in flight; when it ends, the latest text goes next if it
// changed meanwhile, so a slow older write can never land after a newer one.

export const AUTOSAVE_DELAY_MS = 1200;

export type NoteSaveState =
  { kind: "idle" } | { kind: "unsaved" } | { kind: "saving" } | { kind: "saved"; at: number };

export interface NoteSaverDeps {
  /** Writes the text; true when the box stored it. */
  write(text: string): Promise<boolean>;
  onState(state: NoteSaveState): void;
  now?: () => number;
  setTimeout?: (callback: () => void, ms: number) => unknown;
  clearTimeout?: (handle: unknown) => void;
}

/** The editor's line for a state. */
export function noteStateText(state: NoteSaveState): string {
  switch (state.kind) {
    case "idle":
      return "Se guarda solo mientras escribes";
    case "unsaved":
      return "Sin guardar";
    case "saving":
      return "Guardando…";
    case "saved": {
      const at = new Date(state.at);
      return `Guardado a las ${at.getHours()}:${String(at.getMinutes()).padStart(2, "0")}`;
    }
    default:
      return exhaustive(state);
  }
}

function exhaustive(value: never): never {
  throw new Error(`unexpected note state ${JSON.stringify(value)}`);
}

export class NoteSaver {
  private latest: string;
  private stored: string;
  private inFlight: Promise<void> | null = null;
  private timer: unknown = null;
  private readonly deps: Required<NoteSaverDeps>;

  constructor(initial: string, deps: NoteSaverDeps) {
    this.latest = initial;
    this.stored = initial;
    this.deps = {
      now: Date.now,
      setTimeout: (callback, ms) => window.setTimeout(callback, ms),
      clearTimeout: (handle) => window.clearTimeout(handle as number),
      ...deps,
    };
  }

  get text(): string {
    return this.latest;
  }

  get dirty(): boolean {
    return this.latest !== this.stored;
  }

  change(text: string): void {
    this.latest = text;
    this.cancelTimer();
    if (!this.dirty) return;
    if (!this.inFlight) this.deps.onState({ kind: "unsaved" });
    this.timer = this.deps.setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, AUTOSAVE_DELAY_MS);
  }

  /** Saves now (Ctrl+S, closing); resolves once nothing unsaved is left or a write failed. */
  async flush(): Promise<void> {
    this.cancelTimer();
    while (this.inFlight) await this.inFlight;
    if (!this.dirty) return;
    const text = this.latest;
    this.deps.onState({ kind: "saving" });
    this.inFlight = (async () => {
      let ok = false;
      try {
        ok = await this.deps.write(text);
      } catch {
        ok = false;
      }
      if (ok) this.stored = text;
      this.inFlight = null;
      if (!ok) this.deps.onState({ kind: "unsaved" });
      else if (!this.dirty) this.deps.onState({ kind: "saved", at: this.deps.now() });
    })();
    await this.inFlight;
    // What was typed while the write ran goes next, unless that write failed: a failed note
    // waits for the next change, Ctrl+S or closing.
    if (this.dirty && this.stored === text && !this.timer) await this.flush();
  }

  dispose(): void {
    this.cancelTimer();
  }

  private cancelTimer(): void {
    if (this.timer !== null) {
      this.deps.clearTimeout(this.timer);
      this.timer = null;
    }
  }
}
