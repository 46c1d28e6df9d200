// The classic landing against the fake box, with a scripted engine in place of the voice engine:
// the first-run welcome on its timeline, the learning pill's asking, a touch refused while another
// source holds the voice, and what the heading, orb and bar hand to the engine.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { voiceControls } from "../../../tests/fakebox/routes/voice";
import { readSession, writeSession } from "../../platform";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { untilSettled } from "../../testing/untilSettled";
import {
  createScriptedVoice,
  ScriptedVoiceProvider,
  useSilentMode,
  useVoiceBusySource,
  type ScriptedVoice,
  type VoiceEngineState,
} from "../../voice";
import { AssistantConfigProvider } from "../client";
import { SharedOrbProvider } from "../orbs";
import { createClassicHomePage } from "./ClassicHomePage";
import type { FileReaders } from "../front";

let box: FakeBox;

beforeEach(async () => {
  window.sessionStorage.clear();
  box = await signedInBox();
  // Nothing is learning unless a test says so, so the pill's asks stay out of the other tests.
  box.scriptAlways("GET", "onboarding/identity/deep-progress", { body: { status: "idle" } });
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  await closeBox(box);
});

const passes = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const fakeTimeouts = () => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });

function SilentProbe() {
  const { engaged } = useSilentMode();
  return <output data-testid="silent">{String(engaged)}</output>;
}

function BusyChat() {
  useVoiceBusySource("text-chat", "Chat de texto", true);
  return null;
}

interface Scene {
  state?: Partial<VoiceEngineState>;
  busyChat?: boolean;
  readers?: FileReaders;
}

function mount(scene: Scene = {}) {
  const script: ScriptedVoice = createScriptedVoice(scene.state);
  const onStartChat = vi.fn();
  const busySound = vi.fn();
  const Page = createClassicHomePage({ playBusySound: busySound, readers: scene.readers });
  const view = render(
    <AssistantConfigProvider>
      <ScriptedVoiceProvider script={script}>
        <SharedOrbProvider>
          {scene.busyChat && <BusyChat />}
          <SilentProbe />
          <Page onStartChat={onStartChat} dark={false} />
        </SharedOrbProvider>
      </ScriptedVoiceProvider>
    </AssistantConfigProvider>,
  );
  return { script, onStartChat, busySound, view };
}

// What the voice engine holds while files wait to be sent: the files, and their removable entry in
// the conversation.
const pendingFiles = (kinds: ("image" | "text")[]) => {
  const attachments = kinds.map((kind, at) => ({ id: `f${at}`, kind, name: `f${at}` }));
  return {
    attachments,
    conversation: [
      { id: "__attach__", role: "user" as const, content: "", attachments, removable: true },
    ],
  };
};

const announced = (script: ScriptedVoice) =>
  script.calls.filter((call) => call.name === "announceExternal").map((call) => call.args[0]);
const layer = () => screen.queryByTestId("welcome-layer");

describe("the first-run welcome", () => {
  it.each([
    ["1", "Bienvenido", "¿En qué te ayudo primero?", "Listo"],
    ["Lucía", "Bienvenido, Lucía", "¿En qué te ayudo primero, Lucía?", "Hola, Lucía"],
  ])(
    "for %j: the layer fades from 2.2 s, is gone at 3.1 s and the question is spoken at 3.2 s",
    async (stored, title, question, label) => {
      writeSession("onb_awakened", stored);
      fakeTimeouts();
      const { script } = mount();
      await untilSettled(() => expect(screen.getByTestId("silent").textContent).toBe("false"));
      expect(readSession("onb_awakened")).toBeNull();
      expect(layer()?.textContent).toBe(`${title}Tu espacio está listo`);
      expect(screen.getByRole("heading", { name: question })).toBeTruthy();

      await passes(2199);
      expect(layer()?.style.opacity).toBe("1");
      await passes(1);
      expect(layer()?.style.opacity).toBe("0");
      await passes(899);
      expect(layer()).not.toBeNull();
      await passes(1);
      expect(layer()).toBeNull();
      await passes(99);
      expect(voiceControls(box).texts).toEqual([]);
      await passes(1);
      await untilSettled(() => expect(announced(script)).toHaveLength(1));
      expect(voiceControls(box).texts).toMatchObject([{ text: question, lang: "es" }]);
      const [notice] = announced(script) as { label: string; text: string; audioDataB64: string }[];
      expect(notice).toMatchObject({ label, text: question });
      // The box's clip, as Base64 of the WAV it sent.
      expect(atob(notice.audioDataB64).slice(0, 4)).toBe("RIFF");
    },
  );

  it("shows no welcome and asks nothing without the key", async () => {
    fakeTimeouts();
    const { script } = mount();
    await untilSettled(() => screen.getByRole("heading", { name: "¿En qué te puedo ayudar?" }));
    expect(layer()).toBeNull();
    await passes(5000);
    expect(announced(script)).toEqual([]);
    expect(voiceControls(box).texts).toEqual([]);
  });

  it("greets in text alone under silent mode, without asking for speech", async () => {
    voiceControls(box).silence = "until_off";
    writeSession("onb_awakened", "Lucía");
    fakeTimeouts();
    const { script } = mount();
    await untilSettled(() => expect(screen.getByTestId("silent").textContent).toBe("true"));
    await passes(3200);
    expect(announced(script)).toEqual([
      { label: "Hola, Lucía", text: "¿En qué te ayudo primero, Lucía?" },
    ]);
    expect(voiceControls(box).texts).toEqual([]);
  });

  it("greets in text alone when the speech fails", async () => {
    box.script("POST", "voice/synthesize", { status: 500, body: { detail: "sin voz" } });
    writeSession("onb_awakened", "1");
    fakeTimeouts();
    const { script } = mount();
    await untilSettled(() => expect(screen.getByTestId("silent").textContent).toBe("false"));
    await passes(3200);
    await untilSettled(() => expect(announced(script)).toHaveLength(1));
    expect(announced(script)).toEqual([{ label: "Listo", text: "¿En qué te ayudo primero?" }]);
  });
});

describe("the learning pill", () => {
  const path = "onboarding/identity/deep-progress";
  const asks = () => box.requests("GET", path).length;

  it("asks a box that keeps reading exactly 60 times, 4 s apart, and keeps the last count", async () => {
    box.scriptAlways("GET", path, { body: { status: "reading", memories: 7 } });
    fakeTimeouts();
    mount();
    await untilSettled(() => expect(asks()).toBe(1));
    await untilSettled(() =>
      expect(screen.getByText("Te estoy conociendo mejor… 7 recuerdos")).toBeTruthy(),
    );
    await passes(3999);
    expect(asks()).toBe(1);
    await passes(1);
    await untilSettled(() => expect(asks()).toBe(2));
    for (let n = 3; n <= 60; n += 1) {
      await passes(4000);
      await untilSettled(() => expect(asks()).toBe(n));
    }
    await passes(40_000);
    expect(asks()).toBe(60);
    expect(screen.getByText("Te estoy conociendo mejor… 7 recuerdos")).toBeTruthy();
  }, 60_000);

  it("stops at once when the box says done, and hides the pill", async () => {
    box.script("GET", path, { body: { status: "reading", memories: 4 } });
    box.script("GET", path, { body: { status: "reading", memories: 9, done: true } });
    fakeTimeouts();
    mount();
    await untilSettled(() =>
      expect(screen.getByText("Te estoy conociendo mejor… 4 recuerdos")).toBeTruthy(),
    );
    await passes(4000);
    await untilSettled(() => expect(asks()).toBe(2));
    await untilSettled(() => expect(screen.queryByText(/Te estoy conociendo/)).toBeNull());
    await passes(20_000);
    expect(asks()).toBe(2);
  });

  it("waits for the next turn after a failed ask", async () => {
    box.script("GET", path, { status: 500, body: { detail: "caído" } }, { abort: true });
    box.script("GET", path, { body: { status: "reading", memories: 2 } });
    fakeTimeouts();
    mount();
    await untilSettled(() => expect(asks()).toBe(1));
    await passes(4000);
    await untilSettled(() => expect(asks()).toBe(2));
    await passes(4000);
    await untilSettled(() =>
      expect(screen.getByText("Te estoy conociendo mejor… 2 recuerdos")).toBeTruthy(),
    );
  });
});

describe("a touch while another source holds the voice", () => {
  it('shows "Chat de texto" for 2.5 s, plays the busy sound and asks the engine for nothing', async () => {
    const { script, busySound } = mount({ busyChat: true });
    const orb = await untilSettled(() => screen.getByRole("button", { name: "Hablar" }));
    fakeTimeouts();
    fireEvent.click(orb);
    expect(screen.getByText("Chat de texto")).toBeTruthy();
    expect(busySound).toHaveBeenCalledOnce();

    const field = screen.getByRole("textbox", { name: "Escribe un mensaje…" });
    fireEvent.change(field, { target: { value: "hola" } });
    fireEvent.click(screen.getByRole("button", { name: "Enviar" }));
    expect(busySound).toHaveBeenCalledTimes(2);
    expect((field as HTMLInputElement).value).toBe("hola");

    await passes(2499);
    expect(screen.queryByText("Chat de texto")).not.toBeNull();
    await passes(1);
    expect(screen.queryByText("Chat de texto")).toBeNull();
    expect(script.calls).toEqual([]);
  });
});

describe("the heading, the orb and the bar", () => {
  it.each([
    [true, 'Di "Velmora" o toca para hablar · abrir chat'],
    [false, "Velmora listo · Toca para hablar o abrir chat"],
  ])("with the wake word %s reads %j and opens chat", async (wakeActive, text) => {
    const { onStartChat } = mount({
      state: { wakeActive, wakeMethod: wakeActive ? "sr" : "none" },
    });
    await untilSettled(() =>
      expect(screen.getByRole("button", { name: "abrir chat" }).parentElement?.textContent).toBe(
        text,
      ),
    );
    fireEvent.click(screen.getByRole("button", { name: "abrir chat" }));
    expect(onStartChat).toHaveBeenCalledWith();
  });

  it("folds the heading away once a conversation exists", async () => {
    const { script } = mount();
    await untilSettled(() => screen.getByRole("heading", { name: "¿En qué te puedo ayudar?" }));
    act(() =>
      script.set({
        conversation: [
          { id: "u1", role: "user", content: "¿Qué hora es?" },
          { id: "a1", role: "assistant", content: "Son las diez." },
        ],
      }),
    );
    expect(screen.queryByRole("heading", { name: "¿En qué te puedo ayudar?" })).toBeNull();
    expect(screen.getByText("Son las diez.")).toBeTruthy();
  });

  it.each([
    [["image"], "Pregúntame sobre esta imagen"],
    [["text", "text", "image"], "Pregúntame sobre estos 3 archivos"],
  ] as const)("with %j attached and nothing running, hints %j", async (kinds, hint) => {
    const { script } = mount();
    await untilSettled(() => screen.getByRole("heading", { name: "¿En qué te puedo ayudar?" }));
    act(() => script.set(pendingFiles([...kinds])));
    await untilSettled(() => expect(screen.getByText(hint)).toBeTruthy());
  });

  it.each<[string, Partial<VoiceEngineState>, string[]]>([
    ["an idle engine listens", {}, ["startListening"]],
    ["a busy engine is left alone", { state: "processing" }, []],
  ])("a touch on the orb: %s", async (_, state, calls) => {
    const { script } = mount({ state });
    fireEvent.click(await untilSettled(() => screen.getByRole("button", { name: "Hablar" })));
    expect(script.callNames()).toEqual(calls);
  });

  it("hands text, deep thinking and the hands-free conversation to the engine", async () => {
    const { script } = mount();
    const field = await untilSettled(() =>
      screen.getByRole("textbox", { name: "Escribe un mensaje…" }),
    );
    fireEvent.change(field, { target: { value: "  ¿Qué tengo hoy?  " } });
    fireEvent.click(screen.getByRole("button", { name: "Enviar" }));
    fireEvent.click(screen.getByRole("button", { name: "Pensamiento profundo" }));
    fireEvent.click(screen.getByRole("button", { name: "Plática fluida" }));
    expect(script.calls).toEqual([
      { name: "sendText", args: ["¿Qué tengo hoy?"] },
      { name: "setThink", args: [true] },
      { name: "setConversationMode", args: [true] },
    ]);
    expect(screen.getByRole("button", { name: "Adjuntar archivo" }).title).toBe(
      "Adjuntar archivo (imagen, PDF, texto)",
    );
  });

  it("attaches a file handed over from the desktop and asks about it", async () => {
    const readers: FileReaders = {
      readBase64: async () => "",
      readText: async () => "pan, leche",
      extractPdf: async () => "",
    };
    const { script } = mount({ readers });
    await untilSettled(() => screen.getByRole("button", { name: "Hablar" }));
    act(() => {
      window.dispatchEvent(
        new CustomEvent("file-intent", {
          detail: { path: "/d/lista.txt", name: "lista.txt", action: "summarize" },
        }),
      );
    });
    await untilSettled(() => expect(script.callNames()).toEqual(["attachFile", "sendText"]));
    expect(script.calls[0].args[0]).toMatchObject({ name: "lista.txt", text: "pan, leche" });
    expect(script.calls[1].args).toEqual(["Resúmelo"]);
  });
});
