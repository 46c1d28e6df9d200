// The v3 kiosk page on a bare page, as the signed-out frame holds it, with a scripted engine the
// spec sets and an island bus that writes down what it is told. Everything else is the page's own:
// the kiosk session and the reachability probe against the fake box, the host's file reads and
// events through the fake host, and the desktop agent's confirmations (asked by the spec in place
// of the box's commands).
import { createRoot } from "react-dom/client";
import { connectDesktopIdentity } from "../../../ui/app/desktop";
import { armDesktopBridges, requestConfirmation, type ActionCommand } from "../../../ui/desktop";
import { NO_ISLAND, createV3KioskPage, type KioskIsland } from "../../../ui/shell/front";
import {
  createScriptedVoice,
  useScriptedVoice,
  type IslandCaptions,
  type ScriptedCall,
  type VoiceEngineState,
} from "../../../ui/voice";

const script = createScriptedVoice();
const captions: IslandCaptions[] = [];
let vozMs = 0;
const hellos = new Set<() => void>();
const island: KioskIsland = {
  ...NO_ISLAND,
  emitIslandVoz: (given) => {
    const start = performance.now();
    captions.push({ ...given });
    vozMs += performance.now() - start;
  },
  onIslandHello: (handler) => {
    hellos.add(handler);
    return () => void hellos.delete(handler);
  },
};

/** An island page says hello, as one does when it (re)loads. */
export function islandHello(): void {
  hellos.forEach((handler) => handler());
}

// The kiosk channel's socket asks for the kiosk session on its own schedule; it stays out, so the
// session requests the spec counts are the page's.
const Page = createV3KioskPage({
  useEngine: () => useScriptedVoice(script),
  island,
  ActionSocket: () => null,
});

/** Starts the page as the entry does, inside a v3 root the size of the window below a title bar. */
export function mount(owner: string): void {
  connectDesktopIdentity();
  armDesktopBridges();
  const container = document.createElement("div");
  container.className = "v3 fixed inset-0";
  container.style.top = "44px";
  document.body.append(container);
  const frame = document.createElement("div");
  frame.className = "relative h-full";
  container.append(frame);
  createRoot(frame).render(
    <Page onLogin={() => undefined} onEspacio={() => undefined} dueno={owner} />,
  );
}

export function setVoice(patch: Partial<VoiceEngineState>): void {
  script.set(patch);
}

export function voiceCalls(): ScriptedCall[] {
  return script.calls.map((call) => ({ name: call.name, args: call.args }));
}

export function islandCaptions(): IslandCaptions[] {
  return captions.map((given) => ({ ...given }));
}

const outcomes: string[] = [];

/** Asks the page's dialog through the desktop agent; the outcomes are read in the order asked. */
export function ask(command: Partial<ActionCommand>): void {
  const full: ActionCommand = {
    id: `c${outcomes.length + 1}`,
    verb: "open_url",
    args: {},
    target_device_id: null,
    issued_at: null,
    origin: { channel: "kiosk" },
    from_user: false,
    said: null,
    ...command,
  };
  const slot = outcomes.push("pending") - 1;
  void requestConfirmation(full).then((outcome) => (outcomes[slot] = outcome));
}

export function confirmOutcomes(): string[] {
  return [...outcomes];
}

const nextTask = () =>
  new Promise<void>((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });

/**
 * Streams an answer in `chunks` pieces, each in a task of its own as a network stream arrives,
 * and gives how many captions went to the island and the time their calls took.
 */
export async function streamAnswer(chunks: number): Promise<{ captions: number; vozMs: number }> {
  const before = captions.length;
  const beforeMs = vozMs;
  script.set({ state: "processing", response: "", activity: "" });
  let text = "";
  for (let i = 0; i < chunks; i += 1) {
    text += i % 7 === 6 ? "palabra. " : "palabra ";
    script.set({ response: text });
    await nextTask();
  }
  script.set({ state: "idle" });
  await nextTask();
  return { captions: captions.length - before, vozMs: +(vozMs - beforeMs).toFixed(2) };
}
