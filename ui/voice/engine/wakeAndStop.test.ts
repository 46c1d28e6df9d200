// The wake word and the stop words inside the engine, against the fake box: what a wake starts, what
// a stop word cuts, and when the wake word comes back after each way a turn ends.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { chatLine } from "../../../tests/fakebox/routes/chat";
import { refusedReply, voiceControls, type EngineStem } from "../../../tests/fakebox/routes/voice";
import { ScriptedRecognizer } from "../../testing/scriptedRecognizer";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { engineScene, type EngineScene } from "../../testing/voiceEngineScene";

let box: FakeBox;

// jsdom's FormData and File are not the ones Node's fetch can send, so the engine gets Node's own.
beforeEach(async () => {
  const { Blob: NodeBlob, File: NodeFile } = await import("node:buffer");
  const NodeFormData = (await new Response(new URLSearchParams("a=1")).formData()).constructor;
  vi.stubGlobal("FormData", NodeFormData);
  vi.stubGlobal("File", NodeFile);
  vi.stubGlobal("Blob", NodeBlob);
  box = await signedInBox();
});

afterEach(async () => {
  vi.unstubAllGlobals();
  await closeBox(box);
});

const hears = (stem: EngineStem, text: string) =>
  voiceControls(box).engineReplies[stem].push({ status: 200, body: { text } });
const uploads = () => voiceControls(box).transcriptions;

/** Speech, then silence until the utterance ends on its own. */
function utterance(scene: EngineScene) {
  scene.level(0.2, 100);
  scene.level(0.2, 500);
  scene.level(0, 600);
  scene.level(0, 2101);
}

async function hearingScene(options: Parameters<typeof engineScene>[0] = {}) {
  const scene = engineScene({ detectors: {}, ...options });
  scene.engine.start();
  await vi.waitFor(() => expect(scene.hearing()).toBe(true));
  return scene;
}

describe("waking on the assistant's name", () => {
  it.each([
    ["webm", "audio/webm", "wake.webm"],
    ["mp4", "audio/mp4", "wake.m4a"],
  ])(
    "sends a %s clip under its real type and records 310 ms after the chime",
    async (_, type, name) => {
      const scene = await hearingScene({ recorderType: type });
      expect(scene.state()).toMatchObject({ wakeActive: true, wakeMethod: "whisper" });
      hears("wake", "Oye, Velmora");
      scene.sound(0, 600);
      await vi.waitFor(() => expect(scene.log).toContain("start chime"));
      expect(uploads()).toEqual([{ fileName: name, type, bytes: 600, language: "es" }]);
      expect(scene.state()).toMatchObject({ state: "idle", wakeActive: false, wakeMethod: "none" });
      await vi.waitFor(() => expect(scene.timers.delays()).toEqual([310]));
      scene.timers.fire(310);
      expect(scene.state().state).toBe("listening");
      expect(scene.recordings()).toBe(2);
    },
  );

  it("leaves the clips of other words unanswered and goes on listening", async () => {
    const scene = await hearingScene();
    hears("wake", "hola");
    scene.sound(0, 600);
    await vi.waitFor(() => expect(uploads()).toHaveLength(1));
    voiceControls(box).engineReplies.wake.push({ status: 200, body: "no es json" });
    scene.sound(2_000, 2_600);
    await vi.waitFor(() => expect(uploads()).toHaveLength(2));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(scene.log).not.toContain("start chime");
    expect(scene.state()).toMatchObject({ state: "idle", wakeActive: true });
  });

  it("with a refused microphone goes back to the wake word 200 ms later", async () => {
    const recognizers: ScriptedRecognizer[] = [];
    const scene = engineScene({
      micOpens: false,
      detectors: { recognizer: () => recognizers[recognizers.push(new ScriptedRecognizer()) - 1] },
    });
    scene.engine.start();
    recognizers[0].say([["oye velmora"]]);
    await vi.waitFor(() => expect(scene.timers.delays()).toEqual([200]));
    expect(scene.state()).toMatchObject({ state: "idle", wakeActive: false });
    scene.timers.fire(200);
    expect(recognizers).toHaveLength(2);
    expect(scene.state()).toMatchObject({ wakeActive: true, wakeMethod: "sr" });
  });
});

describe("a stop word while the assistant answers", () => {
  it("cuts the stream with the end chime, ends the conversation as stopped and ignores what follows", async () => {
    const scene = await hearingScene();
    box.script("POST", "chat/stream", {
      chunks: [
        chatLine({ type: "text", content: "Primero" }),
        chatLine({ type: "text", content: " y luego" }),
        chatLine({ type: "audio", content: "UklGRg==" }),
      ],
      chunkDelayMs: 400,
      cutOff: "reset",
    });
    voiceControls(box).engineReplies.recording.push({ status: 200, body: { text: "cuéntame" } });
    scene.engine.setConversationMode(true);
    await vi.waitFor(() => expect(scene.state().state).toBe("listening"));
    utterance(scene);
    await vi.waitFor(() => expect(scene.state().response).toBe("Primero"));
    expect(scene.state().wakeActive).toBe(false);
    hears("stop", "ya, para");
    scene.sound(3_000, 3_400);
    await vi.waitFor(() => expect(scene.state().state).toBe("idle"));
    expect(uploads().map((upload) => upload.fileName)).toEqual(["recording.webm", "stop.webm"]);
    expect(scene.state()).toMatchObject({ conversationMode: false, response: "Primero" });
    expect(scene.state().conversationEnd?.reason).toBe("parada");
    expect(scene.log.filter((line) => line === "end chime")).toHaveLength(1);

    await new Promise((resolve) => setTimeout(resolve, 1_500));
    expect(scene.state()).toMatchObject({ state: "idle", response: "Primero" });
    expect(scene.state().conversationEnd?.reason).toBe("parada");
    expect(scene.queued).toEqual([]);
    expect(scene.timers.delays()).toEqual([200]);
    scene.timers.fire(200);
    await vi.waitFor(() => expect(scene.state().wakeActive).toBe(true));
  });

  it("never runs the wake word and the stop words together through a whole turn", async () => {
    const made: { recognizer: ScriptedRecognizer; phase: string }[] = [];
    const lives: number[] = [];
    let scene: EngineScene | null = null;
    scene = engineScene({
      detectors: {
        recognizer: () => {
          lives.push(made.filter((one) => one.recognizer.live).length);
          const recognizer = new ScriptedRecognizer();
          made.push({ recognizer, phase: scene?.state().state ?? "" });
          return recognizer;
        },
      },
    });
    scene.engine.start();
    made[0].recognizer.say([["oye velmora"]]);
    await vi.waitFor(() => expect(scene.timers.delays()).toEqual([310]));
    scene.timers.fire(310);
    utterance(scene);
    await vi.waitFor(() => expect(scene.state().state).toBe("speaking"));
    made.at(-1)?.recognizer.end();
    scene.timers.fire(200);
    await scene.queueEmptied();
    expect(scene.state().state).toBe("idle");
    scene.timers.fire(200);

    expect(made.map((one) => one.phase)).toEqual(["idle", "processing", "speaking", "idle"]);
    expect(lives).toEqual([0, 0, 0, 0]);
    expect(made.slice(0, 3).every((one) => !one.recognizer.live)).toBe(true);
    expect(scene.state()).toMatchObject({ wakeActive: true, wakeMethod: "sr" });
  });
});

describe("the wake word after a turn that ends without one", () => {
  it("comes back 200 ms after an announcement", async () => {
    const scene = await hearingScene();
    scene.engine.announceExternal({ label: "Aviso", text: "Llegó", audioDataB64: null });
    expect(scene.state().wakeActive).toBe(false);
    scene.timers.fire(6_000);
    expect(scene.timers.delays()).toEqual([200]);
    scene.timers.fire(200);
    await vi.waitFor(() => expect(scene.state().wakeActive).toBe(true));
  });

  it("comes back 200 ms after the box refused the recording", async () => {
    const scene = await hearingScene();
    voiceControls(box).engineReplies.recording.push(refusedReply("rem_active"));
    await scene.engine.startListening();
    utterance(scene);
    await vi.waitFor(() => expect(scene.timers.delays()).toEqual([200]));
    scene.timers.fire(200);
    await vi.waitFor(() => expect(scene.state().wakeActive).toBe(true));
  });

  it.each([
    ["the talk hotkey", (scene: EngineScene) => scene.engine.startListening({ chime: true })],
    ["conversation mode", async (scene: EngineScene) => scene.engine.setConversationMode(true)],
  ])(
    "stays off after %s found the microphone refused, and is not asked again",
    async (_, begin) => {
      const scene = engineScene({ micOpens: false, detectors: {} });
      scene.engine.start();
      await vi.waitFor(() => expect(scene.log.filter((l) => l === "mic open")).toHaveLength(1));
      await begin(scene);
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(scene.log.filter((line) => line === "mic open")).toHaveLength(2);
      expect(scene.timers.delays()).toEqual([]);
      expect(scene.state()).toMatchObject({ state: "idle", wakeActive: false, wakeMethod: "none" });
    },
  );
});
