// The classic kiosk page against the fake box, with a scripted engine in place of the voice engine
// and a recorded island: its start and retries, what it shows, the desktop's events and files.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { detail, startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { fakeHostForTest } from "../../testing/fakeHost";
import { armDesktopBridges } from "../../desktop";
import { readSession } from "../../platform";
import {
  createScriptedVoice,
  setVoiceMuted,
  useScriptedVoice,
  type ScriptedVoice,
  type VoiceEngineState,
} from "../../voice";
import { setMeshBase } from "../client";
import { clearKioskToken, kioskFetch } from "../kiosk";
import { SharedOrbProvider } from "../orbs";
import { createClassicKioskPage, type ClassicKioskDeps } from "./ClassicKioskPage";
import type { ClassicKioskMounts, KioskEngineOptions } from "./kioskEngine";

let box: FakeBox;

beforeEach(async () => {
  box = await startFakeBox();
  setMeshBase(box.url);
  clearKioskToken();
  window.localStorage.clear();
  setVoiceMuted(false);
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  await box.stop();
});

interface Scene {
  script?: ScriptedVoice;
  deps?: ClassicKioskDeps;
  mounts?: ClassicKioskMounts;
}

function mount(scene: Scene = {}) {
  const script = scene.script ?? createScriptedVoice();
  const options: KioskEngineOptions[] = [];
  const onLoginRequest = vi.fn();
  const Page = createClassicKioskPage({
    useEngine: (given) => {
      options.push(given);
      return useScriptedVoice(script);
    },
    now: () => new Date(2026, 11, 16, 9, 30),
    ...scene.deps,
  });
  const view = render(
    <SharedOrbProvider>
      <Page
        onLoginRequest={onLoginRequest}
        dark={false}
        toggleDark={() => undefined}
        themeId="indigo"
        setTheme={() => undefined}
        mounts={scene.mounts}
      />
    </SharedOrbProvider>,
  );
  return { script, options, onLoginRequest, view };
}

const ready = () => screen.findByRole("button", { name: "Herramientas rápidas" });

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
const sessionTries = () => box.requests("POST", "quick/session").length;
const passes = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("the start", () => {
  it("shows the lost connection, tries again at once on request and stops when it goes", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    box.scriptAlways("POST", "quick/session", { abort: true });
    const { view } = mount();
    // Each check moves the page's clock by 1 ms only, far from the waits being measured.
    const soon = (check: () => void) => vi.waitFor(check, { interval: 1, timeout: 5000 });
    await soon(() => expect(screen.getByText("Sin conexión")).toBeTruthy());
    expect(screen.getByText("Reintentando…")).toBeTruthy();
    await soon(() => expect(vi.getTimerCount()).toBe(1));
    expect(sessionTries()).toBe(1);

    fireEvent.click(screen.getByRole("button", { name: "Reintentar ahora" }));
    await soon(() => expect(sessionTries()).toBe(2));
    await soon(() => expect(vi.getTimerCount()).toBe(1));
    await passes(3400);
    expect(sessionTries()).toBe(2);
    await passes(200);
    await soon(() => expect(sessionTries()).toBe(3));

    view.unmount();
    await passes(60_000);
    expect(sessionTries()).toBe(3);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("shows a refusal with the box's detail and offers the login page", async () => {
    box.script("POST", "quick/session", {
      status: 500,
      body: detail.text("Kiosko en mantenimiento"),
    });
    const { onLoginRequest } = mount();
    expect(await screen.findByText("No pudimos abrir el modo rápido")).toBeTruthy();
    expect(screen.getByText("Kiosko en mantenimiento")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Iniciar sesión" }));
    expect(onLoginRequest).toHaveBeenCalledOnce();
  });

  it("opens greeting by the hour with the assistant's name, and a sign-in keeps the kiosk token", async () => {
    const { onLoginRequest, view } = mount();
    await ready();
    expect(screen.getByText(box.state.workspace.name)).toBeTruthy();
    expect(screen.getByText("BUENOS DÍAS")).toBeTruthy();
    expect(screen.getByRole("heading", { name: `Hola, soy ${box.state.agentName}` })).toBeTruthy();
    const token = readSession("_kt");
    fireEvent.click(screen.getByRole("button", { name: "Iniciar sesión" }));
    expect(onLoginRequest).toHaveBeenCalledOnce();
    view.unmount();
    expect(token).toBeTruthy();
    expect(readSession("_kt")).toBe(token);
  });

  it("runs its engine on the kiosk's request function and paths, muted as the device is", async () => {
    const { options } = mount();
    await ready();
    expect(options[options.length - 1]).toEqual({
      fetcher: kioskFetch,
      transcribePath: "/quick/voice/transcribe",
      chatPath: "/quick/chat/stream",
      synthesizePath: "/quick/voice/synthesize",
      muted: false,
      think: false,
    });
    fireEvent.click(screen.getByRole("button", { name: "Pensamiento profundo" }));
    act(() => setVoiceMuted(true));
    expect(options[options.length - 1]).toMatchObject({ muted: true, think: true });
  });
});

describe("when ready", () => {
  it("says for 3 s what a change of the voice mute did", async () => {
    mount();
    await ready();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    act(() => setVoiceMuted(true));
    expect(screen.getByText("Voz silenciada · solo texto")).toBeTruthy();
    await passes(2999);
    expect(screen.getByText("Voz silenciada · solo texto")).toBeTruthy();
    await passes(1);
    expect(screen.queryByText("Voz silenciada · solo texto")).toBeNull();
    act(() => setVoiceMuted(false));
    expect(screen.getByText("Voz activada")).toBeTruthy();
  });

  it("swaps the greeting and hint for the conversation, with a thinking line until the answer", async () => {
    const { script } = mount();
    await ready();
    expect(screen.getByText("Toca el orbe para hablar")).toBeTruthy();
    act(() =>
      script.set({
        state: "processing",
        activity: "",
        conversation: [{ id: "u-t1", role: "user", content: "¿Qué tiempo hace?" }],
      }),
    );
    expect(screen.getByText("¿Qué tiempo hace?")).toBeTruthy();
    expect(screen.getByText("Pensando")).toBeTruthy();
    expect(screen.queryByText("BUENOS DÍAS")).toBeNull();
    act(() => script.set({ activity: "Buscando" }));
    expect(screen.getByText("Buscando")).toBeTruthy();
    act(() => script.set({ response: "Sol" }));
    expect(screen.queryByText("Buscando")).toBeNull();
  });

  it.each([
    [["image"], "Pregúntame sobre esta imagen"],
    [["image", "text"], "Pregúntame sobre estos 2 archivos"],
  ] as const)("with %j attached and nothing running, hints %j", async (kinds, hint) => {
    const { script } = mount();
    await ready();
    act(() => script.set(pendingFiles([...kinds])));
    expect(screen.getByRole("status").textContent).toBe(hint);
  });

  it("sends typed text only with text and not while the assistant thinks", async () => {
    const { script } = mount();
    await ready();
    const send = screen.getByRole("button", { name: "Enviar" }) as HTMLButtonElement;
    const field = screen.getByPlaceholderText("Escribe un mensaje…");
    expect(send.disabled).toBe(true);
    fireEvent.change(field, { target: { value: "  hola  " } });
    act(() => script.set({ state: "processing" }));
    expect(send.disabled).toBe(true);
    act(() => script.set({ state: "idle" }));
    fireEvent.click(send);
    expect(script.calls.filter((call) => call.name === "sendText")).toEqual([
      { name: "sendText", args: ["hola"] },
    ]);
    act(() => script.set({ attachments: [{ id: "f1", kind: "image", name: "a.png" }] }));
    expect(screen.getByPlaceholderText("Pregunta sobre los archivos…")).toBeTruthy();
  });

  it("titles the deep-thinking switch by its state", async () => {
    mount();
    await ready();
    const think = screen.getByRole("button", { name: "Pensamiento profundo" });
    expect(think.title).toBe("Pensamiento profundo (razona antes de responder)");
    fireEvent.click(think);
    expect(think.title).toBe("Pensamiento profundo: activado");
  });

  it.each<[string, Partial<VoiceEngineState>, () => void, string[]]>([
    [
      "the orb, idle",
      {},
      () => fireEvent.click(screen.getByRole("button", { name: "Hablar" })),
      ["startListening"],
    ],
    [
      "the orb, speaking",
      { state: "speaking" },
      () => fireEvent.click(screen.getByRole("button", { name: "Hablar" })),
      [],
    ],
    [
      "the talk hotkey, idle",
      {},
      () => window.dispatchEvent(new CustomEvent("desktop-hotkey-mic")),
      ["startListening"],
    ],
    [
      "the talk hotkey, listening",
      { state: "listening" },
      () => window.dispatchEvent(new CustomEvent("desktop-hotkey-mic")),
      ["stopRecordingAndProcess"],
    ],
    [
      "the conversation hotkey",
      {},
      () => window.dispatchEvent(new CustomEvent("desktop-hotkey-conversation")),
      [],
    ],
    [
      "read-aloud",
      {},
      () => window.dispatchEvent(new CustomEvent("read-aloud", { detail: { text: "Lee esto" } })),
      ["readAloud"],
    ],
  ])("%s starts what it should", async (_case, state, press, calls) => {
    const script = createScriptedVoice(state);
    mount({ script });
    await ready();
    act(press);
    expect(script.callNames()).toEqual(calls);
    if (calls[0] === "startListening") {
      const hotkey = _case.startsWith("the talk hotkey");
      expect(script.calls[0].args).toEqual(hotkey ? [{ chime: true }] : []);
    }
    if (calls[0] === "readAloud") expect(script.calls[0].args).toEqual(["Lee esto"]);
  });

  it("opens the clipboard assistant with the copied text", async () => {
    mount();
    await ready();
    act(() => {
      window.dispatchEvent(
        new CustomEvent("clipboard-assist", { detail: { content: "https://example.org" } }),
      );
    });
    expect(await screen.findByRole("dialog")).toBeTruthy();
    expect(screen.getByText("https://example.org")).toBeTruthy();
  });

  it("grows the orb and says where to drop while a file is dragged over", async () => {
    mount();
    await ready();
    const orb = screen.getByRole("button", { name: "Hablar" });
    const before = parseFloat(orb.style.width);
    act(
      () => void window.dispatchEvent(new CustomEvent("orb-drag-over", { detail: { over: true } })),
    );
    expect(screen.getByText("Suéltalo aquí")).toBeTruthy();
    expect(parseFloat(orb.style.width)).toBe(Math.round(before * 1.08));
    act(
      () =>
        void window.dispatchEvent(new CustomEvent("orb-drag-over", { detail: { over: false } })),
    );
    expect(screen.queryByText("Suéltalo aquí")).toBeNull();
  });
});

describe("desktop files", () => {
  it("reads a PDF handed over to summarize through the host and the box, then asks for it", async () => {
    const host = fakeHostForTest();
    host.handle("desktop_read_file_base64", () => "JVBERg==");
    const { script } = mount();
    await ready();
    act(() => {
      window.dispatchEvent(
        new CustomEvent("file-intent", {
          detail: { path: "/d/informe.pdf", name: "informe.pdf", action: "summarize" },
        }),
      );
    });
    await waitFor(() => expect(script.callNames()).toEqual(["attachFile", "sendText"]));
    expect(script.calls[0].args[0]).toEqual({
      name: "informe.pdf",
      kind: "text",
      mime: "application/pdf",
      base64: "JVBERg==",
      text: "PDF",
    });
    expect(script.calls[1].args).toEqual(["Resúmelo"]);
    expect(box.requests("POST", "quick/extract-pdf")[0].body).toEqual({
      base64: "JVBERg==",
      name: "informe.pdf",
    });
  });

  it("gets the file the program was started with once, though it mounts after the bridge took it", async () => {
    const host = fakeHostForTest();
    host.pendingFile = { path: "/d/lista.txt", name: "lista.txt", action: "summarize" };
    host.handle("desktop_read_text_file", () => "pan, leche");
    armDesktopBridges();
    await waitFor(() => expect(host.callsTo("desktop_take_pending_file")).toHaveLength(1));
    const first = mount();
    await ready();
    await waitFor(() => expect(first.script.callNames()).toEqual(["attachFile", "sendText"]));
    first.view.unmount();
    const second = mount();
    await ready();
    await act(async () => undefined);
    expect(second.script.callNames()).toEqual([]);
    expect(host.callsTo("desktop_read_text_file")).toHaveLength(1);
  });

  it("says for 6 s that a file could not be read, and attaches nothing", async () => {
    const { script } = mount({
      deps: {
        readers: {
          readBase64: () => Promise.reject("permiso denegado (os error 13)"),
          readText: () => Promise.reject(""),
          extractPdf: async () => "",
        },
      },
    });
    await ready();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const hand = (path: string) =>
      act(async () => {
        window.dispatchEvent(
          new CustomEvent("file-intent", {
            detail: { path, name: path.slice(1), action: "explain" },
          }),
        );
      });
    await hand("/roto.txt");
    expect(screen.getByRole("alert").textContent).toBe('No pude leer "roto.txt".');
    await passes(5999);
    expect(screen.queryByRole("alert")).not.toBeNull();
    await passes(1);
    expect(screen.queryByRole("alert")).toBeNull();
    await hand("/foto.png");
    expect(screen.getByRole("alert").textContent).toBe("permiso denegado (os error 13)");
    expect(script.callNames()).toEqual([]);
  });

  it("attaches a picked file, and names one it could not attach", async () => {
    const { script } = mount({
      deps: {
        readers: {
          readBase64: async () => "",
          readText: async () => "",
          extractPdf: () => Promise.reject(new Error("")),
        },
      },
    });
    await ready();
    const picker = screen.getByTestId("kiosk-file-picker") as HTMLInputElement;
    expect(picker.accept).toBe(
      "image/*,.pdf,.txt,.md,.markdown,.csv,.json,.log,.xml,.html,.rtf,text/*",
    );
    fireEvent.change(picker, {
      target: { files: [new File(["uno"], "lista.csv", { type: "text/csv" })] },
    });
    await waitFor(() => expect(script.callNames()).toEqual(["attachFile"]));
    expect(script.calls[0].args[0]).toMatchObject({ name: "lista.csv", kind: "text", text: "uno" });
    fireEvent.change(picker, { target: { files: [new File(["%PDF"], "carta.pdf")] } });
    expect((await screen.findByRole("alert")).textContent).toBe('No pude adjuntar "carta.pdf".');
    expect(script.callNames()).toEqual(["attachFile"]);
  });
});

describe("the desktop agent's mounts", () => {
  const placed: string[] = [];
  const mounts: ClassicKioskMounts = {
    KioskActionSocket: () => {
      placed.push("socket");
      return null;
    },
    DesktopConfirmDialog: () => {
      placed.push("confirm");
      return null;
    },
    DesktopSettingsPanel: ({ theme }) => <p>ajustes {theme?.themeId}</p>,
  };

  it.each([
    ["inside the host", true],
    ["in a plain browser", false],
  ])("are placed %s: %s", async (_case, inHost) => {
    placed.length = 0;
    mount({ mounts, deps: { inHost: () => inHost } });
    await ready();
    expect(placed.includes("socket")).toBe(inHost);
    expect(placed.includes("confirm")).toBe(inHost);
    expect(screen.queryByText("ajustes indigo") !== null).toBe(inHost);
  });
});

describe("tools", () => {
  async function openTools() {
    mount();
    fireEvent.click(await ready());
    return screen.findByRole("dialog", { name: "Herramientas rápidas" });
  }

  it("runs a scene and shows the box's summary for 3 s", async () => {
    const sheet = await openTools();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.click(within(sheet).getByRole("button", { name: "Noche" }));
    await vi.waitFor(() => expect(within(sheet).getByText("Escena Noche lista")).toBeTruthy());
    expect(box.requests("POST", "quick/scene/sc-noche/run")).toHaveLength(1);
    await passes(3000);
    expect(within(sheet).queryByText("Escena Noche lista")).toBeNull();
  });

  it("switches a device at once, keeps it when the box agrees and goes back when it refuses", async () => {
    const sheet = await openTools();
    const light = within(sheet).getByRole("button", { name: /Lámpara del cuarto/ });
    expect(light.textContent).toContain("Dormitorio");
    expect(light.textContent).toContain("OFF");
    fireEvent.click(light);
    expect(light.textContent).toContain("ON");
    await waitFor(() => expect(box.requests("POST", "quick/iot/control")).toHaveLength(1));
    expect(box.requests("POST", "quick/iot/control")[0].body).toEqual({
      device_id: "luz-cuarto",
      action: "on",
    });
    expect(light.textContent).toContain("ON");

    box.script("POST", "quick/iot/control", { status: 500, body: detail.text("sin respuesta") });
    fireEvent.click(light);
    expect(light.textContent).toContain("OFF");
    expect(await within(sheet).findByText("sin respuesta")).toBeTruthy();
    expect(light.textContent).toContain("ON");
    expect(box.requests("POST", "quick/iot/control")[1].body).toEqual({
      device_id: "luz-cuarto",
      action: "off",
    });
  });

  it("starts on its first control and gives the focus back to its button on Escape", async () => {
    mount();
    const button = await ready();
    button.focus();
    fireEvent.click(button);
    const sheet = await screen.findByRole("dialog", { name: "Herramientas rápidas" });
    expect(document.activeElement).toBe(within(sheet).getByRole("button", { name: "Cerrar" }));
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Herramientas rápidas" })).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it("closes on Escape and on a click outside", async () => {
    let sheet = await openTools();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Herramientas rápidas" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Herramientas rápidas" }));
    sheet = await screen.findByRole("dialog", { name: "Herramientas rápidas" });
    fireEvent.click(sheet.parentElement as HTMLElement);
    expect(screen.queryByRole("dialog", { name: "Herramientas rápidas" })).toBeNull();
  });
});
