// A page for the Chromium tests of speech output: the real speech queue hook mounted on its own,
// signed in to a chosen box, with every audio element and object URL the page uses written down
// so a test can read the order, the gaps and what was given back.
import { createRoot } from "react-dom/client";
import { setMeshBase, setSessionTokens } from "../../shell/client";
import { initRemNotice, isVoiceMuted, setVoiceMuted, useTtsQueue, useVoiceMuted } from "../index";
import type { TtsQueue } from "../index";

export interface ClipRecord {
  src: string;
  /** Page times (ms) of the play() call, the start of playback and its end. */
  called: number;
  playing: number | null;
  ended: number | null;
  duration: number | null;
}

export interface Recorded {
  clips: ClipRecord[];
  created: string[];
  revoked: string[];
  spoken: string[];
}

const recorded: Recorded = { clips: [], created: [], revoked: [], spoken: [] };
let queue: TtsQueue | null = null;

function record(): void {
  const create = URL.createObjectURL.bind(URL);
  const revoke = URL.revokeObjectURL.bind(URL);
  URL.createObjectURL = (blob: Blob | MediaSource) => {
    const url = create(blob);
    recorded.created.push(url);
    return url;
  };
  URL.revokeObjectURL = (url: string) => {
    recorded.revoked.push(url);
    revoke(url);
  };
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
    const clip: ClipRecord = {
      src: this.src,
      called: performance.now(),
      playing: null,
      ended: null,
      duration: null,
    };
    recorded.clips.push(clip);
    // The events' own time stamps: the queue's handler runs (and starts the next clip) first.
    this.addEventListener("playing", (event) => (clip.playing ??= event.timeStamp), { once: true });
    this.addEventListener(
      "ended",
      (event) => {
        clip.ended = event.timeStamp;
        clip.duration = this.duration;
      },
      { once: true },
    );
    return play.call(this);
  };
  if (typeof speechSynthesis !== "undefined") {
    speechSynthesis.speak = (utterance: SpeechSynthesisUtterance) => {
      recorded.spoken.push(utterance.text);
    };
  }
}

function Probe() {
  const muted = useVoiceMuted();
  queue = useTtsQueue({ muted });
  return <output data-testid="speech">{queue.isPlaying ? "speaking" : "quiet"}</output>;
}

/** Signs in to the box, starts recording and mounts the speech queue. */
export async function mount(box: string, access: string, refresh: string): Promise<void> {
  setMeshBase(box);
  await setSessionTokens(access, refresh);
  record();
  const root = document.createElement("div");
  document.body.append(root);
  createRoot(root).render(<Probe />);
}

export const current = (): TtsQueue => {
  if (!queue) throw new Error("the speech queue is not mounted");
  return queue;
};

export { initRemNotice, isVoiceMuted, recorded, setVoiceMuted };
