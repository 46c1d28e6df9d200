// A bare page that runs the kiosk page's island feed with the voice speaking, over an island bus
// that counts the level calls and the time they took.
import { createRoot } from "react-dom/client";
import type { VoiceState } from "../../../ui/voice";
import { NO_ISLAND, type KioskIsland } from "../../../ui/shell/front";
import { useKioskIsland } from "../../../ui/shell/front/useKioskIsland";

export interface IslandFeedCounts {
  amplitudeCalls: number;
  /** Time spent reading and sending the level, in ms. */
  levelMs: number;
}

const counts: IslandFeedCounts = { amplitudeCalls: 0, levelMs: 0 };
let levelStart = 0;

const island: KioskIsland = {
  ...NO_ISLAND,
  emitIslandAmplitude: () => {
    counts.amplitudeCalls += 1;
    counts.levelMs += performance.now() - levelStart;
  },
};

// A level source shaped like the engine's: a short read over a buffer of samples.
const samples = new Float32Array(256);
function getAmplitude(): number {
  levelStart = performance.now();
  let sum = 0;
  for (let i = 0; i < samples.length; i += 1) {
    samples[i] = Math.sin(i + levelStart);
    sum += samples[i] * samples[i];
  }
  return Math.sqrt(sum / samples.length);
}

function Feed({ state }: { state: VoiceState }) {
  useKioskIsland({ island, state, getAmplitude, dark: false, themeId: "indigo" });
  return null;
}

const root = createRoot(document.body.appendChild(document.createElement("div")));

export function run(state: VoiceState): void {
  root.render(<Feed state={state} />);
}

export function read(): IslandFeedCounts {
  return { ...counts };
}
