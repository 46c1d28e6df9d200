// The v3 home as a user meets it, on a scripted voice engine and the fake box signed in as Ana.
import { useState } from "react";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../../tests/fakebox";
import { STAGE_DEMO_FILES } from "../../../../tests/fakebox/routes/desktop";
import { voiceControls } from "../../../../tests/fakebox/routes/voice";
import { storedText } from "../../../../tests/fakebox/userFiles";
import { fakeHostForTest } from "../../../testing/fakeHost";
import { closeBox, signedInBox } from "../../../testing/signedInBox";
import { writeSession } from "../../../platform";
import {
  createScriptedVoice,
  createSilentModeApi,
  ScriptedVoiceProvider,
  SILENCE_DURATIONS,
  SilentModeStore,
  useSilentMode,
  useVoiceBusySource,
  type LinkCard,
  type ScriptedVoice,
  type SilentMode,
  type VoiceEngineState,
} from "../../../voice";
import { FILE_CARD_CALLS } from "./AnswerFileCard";
import { idleNce, silentOff } from "./homeFixtures";
import { createV3HomePage, type V3HomeDeps } from "./V3HomePage";
import { REM_BUSY_TEXT } from "./v3Home";

let box: FakeBox;
beforeAll(async () => {
  box = await signedInBox();
});
afterAll(() => closeBox(box));
beforeEach(() => {
  box.clearLog();
  voiceControls(box).silence = "off";
});
afterEach(() => {
  cleanup();
  window.innerHeight = 768;
  vi.useRealTimers();
  window.sessionStorage.clear();
});

/** The nightly run holding the voice, as the shell registers it. */
function NceHoldsTheVoice() {
  useVoiceBusySource("nce", "En procesamiento", true);
  return null;
}

interface Scene {
  voice?: Partial<VoiceEngineState>;
  busy?: boolean;
  silencio?: SilentMode;
  deps?: V3HomeDeps;
  onChat?: () => void;
}

function renderHome(scene: Scene = {}): ScriptedVoice {
  const script = createScriptedVoice(scene.voice);
  const Home = createV3HomePage({ now: () => new Date(2026, 11, 16), ...scene.deps });
  render(
    <ScriptedVoiceProvider script={script}>
      {scene.busy && <NceHoldsTheVoice />}
      <Home
        nombre="Ana López"
        agente="Yumo"
        nce={idleNce}
        silencio={scene.silencio ?? silentOff}
        onChat={scene.onChat ?? (() => undefined)}
      />
    </ScriptedVoiceProvider>,
  );
  return script;
}

const orb = () => screen.getByRole("button", { name: "Hablar con Yumo" });
const answer = (content: string, files?: Record<string, unknown>[]) =>
  ({
    state: "idle",
    response: content,
    conversation: [
      { id: "u", role: "user", content: "¿Qué encontraste?" },
      { id: "a", role: "assistant", content, files },
    ],
  }) satisfies Partial<VoiceEngineState>;

describe("the top of the home", () => {
  it("shows the date and, while the box is not silenced, a Silencio button", () => {
    renderHome();
    expect(screen.getByText("Miércoles 16 de diciembre")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Silencio" })).toBeTruthy();
    cleanup();
    renderHome({ silencio: { ...silentOff, engaged: true } });
    expect(screen.queryByRole("button", { name: "Silencio" })).toBeNull();
  });

  const Home = createV3HomePage();
  function HomeOverTheBox() {
    const [store] = useState(() => new SilentModeStore({ api: createSilentModeApi() }));
    const silencio = useSilentMode(store);
    return <Home nombre="Ana" agente="Yumo" nce={idleNce} silencio={silencio} onChat={vi.fn()} />;
  }

  it.each(
    SILENCE_DURATIONS.map((d, i) => [
      d,
      ["5 minutos", "30 minutos", "1 hora", "Hasta que lo quite"][i],
    ]),
  )("posts silent-mode %s for %s and closes the dialog", async (duration, label) => {
    render(
      <ScriptedVoiceProvider script={createScriptedVoice()}>
        <HomeOverTheBox />
      </ScriptedVoiceProvider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Silencio" }));
    const dialog = screen.getByRole("dialog", { name: "Silenciar la caja" });
    expect(within(dialog).getByText(/Las alarmas sí suenan/)).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: label as string }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(box.requests("POST", "silent-mode").map((r) => r.body)).toEqual([{ duration }]);
  });

  it("keeps the dialog open with a message when the box refuses, and Escape closes it", async () => {
    renderHome({ silencio: { ...silentOff, engage: async () => false } });
    fireEvent.click(screen.getByRole("button", { name: "Silencio" }));
    fireEvent.click(screen.getByRole("button", { name: "1 hora" }));
    expect(await screen.findByRole("alert")).toBeTruthy();
    // The press goes where a key goes: to the focus, which the dialog holds.
    fireEvent.keyDown(document.activeElement ?? document, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Silenciar la caja" })).toBeNull();
  });
});

describe("the orb and the status", () => {
  it.each([
    [720, "idle", "190px", "250px", ""],
    [920, "idle", "190px", "340px", ""],
    [500, "listening", "210px", "141px", "speak"],
  ] as const)("at a %i px window, %s: %s at %s, mood %j", (height, state, size, top, mood) => {
    window.innerHeight = height;
    renderHome({ voice: { state } });
    expect(orb().style.width).toBe(size);
    expect(orb().style.top).toBe(top);
    expect(orb().dataset.mood).toBe(mood);
  });

  it("greets by first name, after the first run with its question, and reads the key once", () => {
    renderHome();
    expect(screen.getByRole("heading", { name: "Aquí estoy, Ana." })).toBeTruthy();
    expect(screen.getByText("Háblame, escríbeme o suelta aquí un archivo.")).toBeTruthy();
    cleanup();
    writeSession("onb_awakened", "Ana");
    renderHome({ voice: { attachments: [{ id: "1", kind: "image", name: "f.png" }] } });
    expect(screen.getByRole("heading", { name: "¿En qué te ayudo primero, Ana?" })).toBeTruthy();
    expect(screen.getByText("Pregúntame sobre esta imagen.")).toBeTruthy();
    expect(window.sessionStorage.getItem("onb_awakened")).toBeNull();
  });

  it("follows a turn: listening, thinking, answering, each with its live text", () => {
    const voice = renderHome({ voice: { conversationMode: true } });
    const live = () => document.querySelector("[aria-live]")?.textContent;
    expect(live()).toBe("Yumo está en reposo");
    expect(screen.getByText("Plática · tu turno")).toBeTruthy();
    act(() => voice.set({ state: "listening", transcript: "qué tiempo" }));
    expect(screen.getByText("Plática · te escucho")).toBeTruthy();
    expect(screen.getByText("qué tiempo")).toBeTruthy();
    expect(live()).toBe("Te escucho");
    act(() =>
      voice.set({
        state: "processing",
        activity: "Buscando el clima",
        conversation: [{ id: "u", role: "user", content: "qué tiempo hace" }],
      }),
    );
    expect(screen.getByText("«qué tiempo hace»")).toBeTruthy();
    expect(screen.getByText("Buscando el clima")).toBeTruthy();
    expect(screen.getByText("Plática · pensando")).toBeTruthy();
    act(() => voice.set({ state: "speaking", response: "Soleado, 24 grados." }));
    expect(screen.getByLabelText("Respuesta").textContent).toBe("Soleado, 24 grados.");
    expect(live()).toBe("Contestando");
    expect(screen.queryByRole("button", { name: "Seguir en el chat" })).toBeNull();
    act(() => voice.set({ state: "idle" }));
    expect(live()).toBe("Respuesta lista");
  });

  it("shows an answer's markup as text", () => {
    renderHome({ voice: answer('<img src=x onerror="alert(1)"> **hola**') });
    expect(screen.getByLabelText("Respuesta").textContent).toBe(
      '<img src=x onerror="alert(1)"> **hola**',
    );
    expect(document.querySelector("img")).toBeNull();
  });

  it("shows the end of a conversation for 5 s", () => {
    vi.useFakeTimers();
    const voice = renderHome();
    act(() => voice.set({ conversationEnd: { reason: "adios", at: 1 } }));
    expect(screen.getByText("Terminamos: te despediste")).toBeTruthy();
    act(() => void vi.advanceTimersByTime(5000));
    expect(screen.queryByText("Terminamos: te despediste")).toBeNull();
  });

  it("hands the conversation to the chat once idle", () => {
    const onChat = vi.fn();
    renderHome({ voice: answer("Listo."), onChat });
    fireEvent.click(screen.getByRole("button", { name: "Seguir en el chat" }));
    expect(onChat).toHaveBeenCalledWith();
  });
});

describe("touching the orb and sending", () => {
  it.each([
    ["idle", "startListening"],
    ["listening", "stopRecordingAndProcess"],
    ["processing", "interrupt"],
    ["speaking", "interrupt"],
  ] as const)("a touch while %s calls %s", (state, call) => {
    const voice = renderHome({ voice: { state } });
    fireEvent.click(orb());
    expect(voice.callNames()).toEqual([call]);
  });

  it.each([
    ["idle", ["sendText"]],
    ["listening", ["sendText"]],
    ["processing", []],
    ["speaking", []],
  ] as const)("a send while %s calls %j", (state, calls) => {
    const voice = renderHome({ voice: { state } });
    const field = screen.getByLabelText("Mensaje para Yumo") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "hola" } });
    fireEvent.click(screen.getByRole("button", { name: "Enviar" }));
    expect(voice.callNames()).toEqual(calls);
    expect(field.value).toBe(calls.length ? "" : "hola");
  });

  it("while the nightly run holds the voice, a touch or a send shows the REM sentence for 5 s and does nothing else", () => {
    vi.useFakeTimers();
    const voice = renderHome({ busy: true });
    fireEvent.click(orb());
    expect(screen.getByText(REM_BUSY_TEXT)).toBeTruthy();
    act(() => void vi.advanceTimersByTime(4999));
    expect(screen.getByText(REM_BUSY_TEXT)).toBeTruthy();
    act(() => void vi.advanceTimersByTime(1));
    expect(screen.queryByText(REM_BUSY_TEXT)).toBeNull();
    fireEvent.change(screen.getByLabelText("Mensaje para Yumo"), { target: { value: "hola" } });
    fireEvent.click(screen.getByRole("button", { name: "Enviar" }));
    expect(screen.getByText(REM_BUSY_TEXT)).toBeTruthy();
    expect(voice.callNames()).toEqual([]);
  });

  it.each([
    ["the nightly run", { busy: true }, false, []],
    ["the engine speaking", { voice: { state: "speaking" } }, false, []],
    ["the nightly run, to turn it off", { busy: true }, true, [false]],
    ["nothing", {}, false, [true]],
    ["nothing, to turn it off", {}, true, [false]],
  ] as [string, Scene, boolean, boolean[]][])(
    "Plática while busy with %s sets %j",
    (_, scene, on, sets) => {
      const voice = renderHome({ ...scene, voice: { ...scene.voice, conversationMode: on } });
      fireEvent.click(screen.getByRole("button", { name: "Plática" }));
      const modeCalls = voice.calls.filter((c) => c.name === "setConversationMode");
      expect(modeCalls.map((c) => c.args[0])).toEqual(sets);
    },
  );
});

describe("the chat bar", () => {
  it("lists the attachments with their remove buttons and asks about the file", () => {
    const voice = renderHome({
      voice: { attachments: [{ id: "a1", kind: "text", name: "n.txt" }] },
    });
    expect(screen.getByPlaceholderText("Pregunta sobre el archivo…")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Quitar n.txt" }));
    expect(voice.calls).toContainEqual({ name: "removeAttachment", args: ["a1"] });
  });

  it("attaches a picked file, and names one it could not read for 5 s", async () => {
    const extractPdf = vi.fn(async () => {
      throw new Error("sin texto");
    });
    const voice = renderHome({
      deps: { readers: { readBase64: vi.fn(), readText: vi.fn(), extractPdf } },
    });
    expect(screen.getByPlaceholderText("Escríbele a Yumo…")).toBeTruthy();
    const input = document.querySelector('input[type="file"]') as HTMLInputElement;
    fireEvent.change(input, { target: { files: [new File(["hola"], "nota.txt")] } });
    await waitFor(() => expect(voice.callNames()).toEqual(["attachFile"]));
    fireEvent.change(input, { target: { files: [new File(["%PDF"], "roto.pdf")] } });
    expect(await screen.findByText("No pude leer roto.pdf")).toBeTruthy();
  });

  it("invites the drop while a file is dragged over the window, and the orb blooms", () => {
    renderHome();
    act(
      () => void window.dispatchEvent(new CustomEvent("orb-drag-over", { detail: { over: true } })),
    );
    expect(screen.getByText("Suéltalo aquí")).toBeTruthy();
    expect(screen.getByText("Leo imágenes, PDF y archivos de texto.")).toBeTruthy();
    expect(orb().dataset.mood).toBe("bloom");
    act(
      () =>
        void window.dispatchEvent(new CustomEvent("orb-drag-over", { detail: { over: false } })),
    );
    expect(screen.queryByText("Suéltalo aquí")).toBeNull();
  });

  it("attaches a file the desktop hands over", async () => {
    const voice = renderHome({
      deps: {
        readers: { readBase64: vi.fn(), readText: async () => "texto", extractPdf: vi.fn() },
      },
    });
    act(
      () =>
        void window.dispatchEvent(
          new CustomEvent("file-intent", {
            detail: { path: "/c/n.txt", name: "n.txt", action: "attach" },
          }),
        ),
    );
    await waitFor(() => expect(voice.callNames()).toEqual(["attachFile"]));
    expect(voice.calls[0]?.args[0]).toMatchObject({ name: "n.txt", text: "texto" });
  });
});

describe("an answer's links and files", () => {
  const link = (i: number, kind: LinkCard["kind"]): LinkCard => ({
    url: `https://sitio${i}.mx/`,
    title: "",
    snippet: "",
    kind,
    domain: `sitio${i}.mx`,
  });
  const linkButtons = () =>
    within(screen.getByLabelText("Enlaces"))
      .queryAllByRole("button")
      .map((b) => b.textContent);

  it("says Abrí with five buttons and +2 for seven opened links, and opens a web link", () => {
    const opened = vi.spyOn(window, "open").mockReturnValue(null);
    renderHome({
      voice: {
        ...answer("Mira."),
        artifacts: Array.from({ length: 7 }, (_, i) => link(i, "opened")),
      },
    });
    const links = screen.getByLabelText("Enlaces");
    expect(links.textContent).toMatch(/^Abrí/);
    expect(linkButtons()).toHaveLength(5);
    expect(within(links).getByText("+2")).toBeTruthy();
    fireEvent.click(within(links).getByRole("button", { name: "sitio0.mx" }));
    expect(opened).toHaveBeenCalledWith("https://sitio0.mx/", "_blank", "noopener,noreferrer");
    opened.mockRestore();
  });

  it("says Consulté for a mix, and a link that is no web address opens nothing", () => {
    const opened = vi.spyOn(window, "open").mockReturnValue(null);
    const odd: LinkCard = { ...link(9, "source"), url: "javascript:alert(1)", domain: "" };
    renderHome({ voice: { ...answer("Mira."), artifacts: [link(1, "opened"), odd] } });
    expect(screen.getByLabelText("Enlaces").textContent).toMatch(/^Consulté/);
    fireEvent.click(screen.getByRole("button", { name: "javascript:alert(1)" }));
    expect(opened).not.toHaveBeenCalled();
    opened.mockRestore();
  });

  const files = [
    { name: "uno.pdf", size: 2048, rel_path: "docs/uno.pdf" },
    { name: "dos.txt", size: 10, rel_path: "docs/dos.txt" },
    { name: "tres.png", size: 10, rel_path: "docs/tres.png" },
  ];

  it("shows two cards of three files, only once the voice is idle", () => {
    const voice = renderHome({ voice: { ...answer("Hice tres.", files), state: "speaking" } });
    expect(screen.queryByLabelText("Archivos")).toBeNull();
    act(() => voice.set({ state: "idle" }));
    const cards = within(screen.getByLabelText("Archivos"));
    expect(cards.getByText("uno.pdf")).toBeTruthy();
    expect(cards.getByText("PDF · 2 KB")).toBeTruthy();
    expect(cards.getByText("dos.txt")).toBeTruthy();
    expect(cards.queryByText("tres.png")).toBeNull();
  });

  it("downloads by path from the box, the path reaching it intact, and saves under the name", async () => {
    const path = "mis cosas/a & b?.txt";
    box.state.userFiles.set(path, storedText("a & b?.txt", "hola"));
    const saved: [Blob, string][] = [];
    renderHome({
      voice: answer("Aquí está.", [{ name: "a & b?.txt", size: 4, rel_path: path }]),
      deps: {
        fileCalls: { ...FILE_CARD_CALLS, saveBlob: (blob, name) => saved.push([blob, name]) },
      },
    });
    fireEvent.click(screen.getByRole("button", { name: "Descargar a & b?.txt" }));
    expect(await screen.findByText("Descargué «a & b?.txt»")).toBeTruthy();
    expect(box.requests("GET", "user-files/download").map((r) => r.query)).toEqual([{ path }]);
    expect(saved.map(([blob, name]) => [blob.size, name])).toEqual([[4, "a & b?.txt"]]);
  });

  it("opens a box download address under the API root in a new tab", async () => {
    const tabs: string[] = [];
    renderHome({
      voice: answer("Listo.", [{ name: "x.md", download_url: "files/dl/x.md", rel_path: "x.md" }]),
      deps: { fileCalls: { ...FILE_CARD_CALLS, openTab: (url) => tabs.push(url) } },
    });
    fireEvent.click(screen.getByRole("button", { name: "Descargar x.md" }));
    expect(await screen.findByText("Descargué «x.md»")).toBeTruthy();
    expect(tabs).toEqual([`${box.url}/api/v1/files/dl/x.md`]);
    expect(box.requests("GET", "user-files/download")).toEqual([]);
  });

  it.each([
    ["a path the box does not have", { name: "no.txt", rel_path: "no/está.txt" }],
    ["a file with neither address nor path", { name: "no.txt" }],
  ])("says it could not download %s", async (_, file) => {
    renderHome({ voice: answer("Listo.", [file]) });
    fireEvent.click(screen.getByRole("button", { name: "Descargar no.txt" }));
    expect(await screen.findByText("No pude descargar «no.txt»")).toBeTruthy();
  });
});

describe("Ver on a file card", () => {
  const video = {
    name: "playa.mp4",
    size: 10,
    rel_path: STAGE_DEMO_FILES.video,
    view: { kind: "video" },
  };

  it("presents the file on the stage, main in front or not", async () => {
    const host = fakeHostForTest("main");
    renderHome({ voice: answer("Aquí está.", [video]) });
    fireEvent.click(screen.getByRole("button", { name: "Ver playa.mp4" }));
    await waitFor(() => expect(host.callsTo("stage_show")).toHaveLength(1));
    expect(box.requests("GET", "cloud/file/view-token").map((r) => r.query)).toEqual([
      { rel_path: STAGE_DEMO_FILES.video },
    ]);
    expect(box.requests("GET", "user-files/download")).toEqual([]);
  });

  it("downloads the file when the stage cannot present it", async () => {
    fakeHostForTest("main");
    const saved: string[] = [];
    renderHome({
      voice: answer("Aquí está.", [video]),
      deps: {
        fileCalls: {
          ...FILE_CARD_CALLS,
          showOnStage: async () => false,
          saveBlob: (_, name) => saved.push(name),
        },
      },
    });
    fireEvent.click(screen.getByRole("button", { name: "Ver playa.mp4" }));
    expect(await screen.findByText("Descargué «playa.mp4»")).toBeTruthy();
    expect(saved).toEqual(["playa.mp4"]);
  });

  it.each([
    ["a file the stage has no viewer for", true, { ...video, view: { kind: "zip" } }],
    ["a download-only file", true, { ...video, download_url: "files/dl/playa.mp4" }],
    ["any file outside the desktop host", false, video],
  ])("is not offered for %s", (_, inHost, file) => {
    if (inHost) fakeHostForTest("main");
    renderHome({ voice: answer("Aquí está.", [file]) });
    expect(screen.getByRole("button", { name: "Descargar playa.mp4" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Ver playa.mp4" })).toBeNull();
  });
});
