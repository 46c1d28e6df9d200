// One audio context for the ritual's speech and sound effects: web views allow only a few, and a
// context must be created or resumed inside a user gesture before it makes any sound.

type ContextMaker = () => AudioContext;

let context: AudioContext | null = null;
let maker: ContextMaker | null = null;

function defaultMaker(): AudioContext | null {
  const Ctor =
    window.AudioContext ??
    (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  return Ctor ? new Ctor() : null;
}

/** The shared context, created on first use; null where the page has no Web Audio. */
export function ritualAudioContext(): AudioContext | null {
  if (!context) {
    try {
      context = maker ? maker() : defaultMaker();
    } catch {
      context = null;
    }
  }
  if (context && context.state === "suspended") context.resume().catch(() => undefined);
  return context;
}

/** The context if one exists already, without creating it. */
export const existingAudioContext = () => context;

/** Test hook: the next context comes from `make`. */
export function setAudioContextMaker(make: ContextMaker | null): void {
  maker = make;
  context = null;
}
