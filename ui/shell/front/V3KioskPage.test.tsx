// The v3 kiosk page against the fake box, with a scripted engine in place of the voice engine, a
// reachability switch the test holds and a recorded island: the session and the lost connection,
// what the page shows, sending and the orb, desktop files and events, and the confirmation dialog.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useSyncExternalStore } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { detail, startFakeBox, type FakeBox } from "../../../tests/fakebox";
import {
  requestConfirmation,
  type ActionCommand,
  type ConfirmContext,
  type ConfirmHandler,
} from "../../desktop";
import {
  createScriptedVoice,
  setVoiceMuted,
  useScriptedVoice,
  type ScriptedVoice,
} from "../../voice";
import { setMeshBase } from "../client";
import { clearKioskToken, kioskFetch } from "../kiosk";
import type { FileReaders } from "./desktopFiles";
import type { KioskEngineOptions } from "./kioskEngine";
import { NO_ISLAND } from "./useKioskIsland";
import { createV3KioskPage, type V3KioskDeps } from "./V3KioskPage";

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

/** The reachability probe's answer, which the test turns. */
function reachability() {
  let reachable = true;
  const listeners = new Set<() => void>();
  const subscribe = (listener: () => void) => {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  };
  return {
    set(value: boolean) {
      reachable = value;
      act(() => listeners.forEach((listener) => listener()));
    },
    useReachable: () => useSyncExternalStore(subscribe, () => reachable),
  };
}

const READERS: FileReaders = {
  readBase64: async () => "QUJD",
  readText: async (path) => `texto de ${path}`,
  extractPdf: async () => "texto del PDF",
};

interface Scene {
  script?: ScriptedVoice;
  deps?: V3KioskDeps;
}

function mount(scene: Scene = {}) {
  const script = scene.script ?? createScriptedVoice();
  const options: KioskEngineOptions[] = [];
  const onLogin = vi.fn();
  const onEspacio = vi.fn();
  const probe = reachability();
  let handler: ConfirmHandler | null = null;
  const Page = createV3KioskPage({
    useEngine: (given) => {
      options.push(given);
      return useScriptedVoice(script);
    },
    island: NO_ISLAND,
    useReachable: probe.useReachable,
    readers: READERS,
    now: () => new Date(2026, 11, 16, 16, 30),
    setConfirmHandler: (next) => (handler = next),
    inHost: () => false,
    ...scene.deps,
  });
  const view = render(<Page onLogin={onLogin} onEspacio={onEspacio} dueno="Ana" />);
  const ask = (command: Partial<ActionCommand>, context: ConfirmContext) => {
    if (!handler) throw new Error("no dialog installed");
    return handler({ ...COMMAND, ...command }, context);
  };
  return { script, options, onLogin, onEspacio, probe, view, ask, handler: () => handler };
}

const COMMAND: ActionCommand = {
  id: "c1",
  verb: "open_url",
  args: { url: "https://www.ejemplo.com/x" },
  target_device_id: null,
  issued_at: null,
  origin: { channel: "kiosk" },
  from_user: false,
  said: null,
};

const opened = () => screen.findByText("Hola, soy " + box.state.agentName + ".");
const sessionTries = () => box.requests("POST", "quick/session").length;
const passes = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const soon = (check: () => void) => vi.waitFor(check, { interval: 1, timeout: 5000 });
const notice = (text: string) => screen.queryByText(text);
const countdown = (n: number) => `Sin conexión con tu caja · reintento en ${n} s`;
const sent = (script: ScriptedVoice) => script.calls.filter((call) => call.name === "sendText");
const hand = (detail: { path: string; name: string; action: string }) =>
  act(async () => void window.dispatchEvent(new CustomEvent("file-intent", { detail })));
const dragOver = (over: boolean) =>
  act(() => void window.dispatchEvent(new CustomEvent("orb-drag-over", { detail: { over } })));

describe("the session and the connection", () => {
  it("opens the session, hands its workspace up and greets under the owner's space", async () => {
    const { onEspacio, options } = mount();
    await opened();
    expect(onEspacio).toHaveBeenCalledWith(
      expect.objectContaining({ name: box.state.workspace.name, agent_name: box.state.agentName }),
    );
    expect(screen.getByText("Buenas tardes")).toBeTruthy();
    expect(screen.getByText("Espacio de Ana")).toBeTruthy();
    expect(options.at(-1)).toEqual({
      fetcher: kioskFetch,
      transcribePath: "/quick/voice/transcribe",
      chatPath: "/quick/chat/stream",
      synthesizePath: "/quick/voice/synthesize",
      muted: false,
      think: false,
    });
    fireEvent.click(screen.getByRole("button", { name: "Con voz" }));
    fireEvent.click(screen.getByRole("button", { name: "Pensar a fondo" }));
    expect(screen.getByRole("button", { name: "Solo texto" })).toBeTruthy();
    expect(options.at(-1)).toMatchObject({ muted: true, think: true });
  });

  it("counts down from 8 while the network is down, tries at the end and starts again at 8", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    box.scriptAlways("POST", "quick/session", { abort: true });
    const { view } = mount();
    await soon(() => expect(notice(countdown(8))).not.toBeNull());
    expect(sessionTries()).toBe(1);
    for (let n = 7; n >= 1; n -= 1) {
      await passes(1000);
      expect(notice(countdown(n))).not.toBeNull();
    }
    expect(sessionTries()).toBe(1);
    await passes(1000);
    await soon(() => expect(sessionTries()).toBe(2));
    expect(notice(countdown(8))).not.toBeNull();
    await passes(3000);
    expect(notice(countdown(5))).not.toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Reintentar ahora" }));
    await soon(() => expect(sessionTries()).toBe(3));
    expect(notice(countdown(8))).not.toBeNull();

    view.unmount();
    await passes(60_000);
    expect(sessionTries()).toBe(3);
  });

  it("ends conversation mode when the box goes away and says for 2.6 s that it is back", async () => {
    const script = createScriptedVoice({ conversationMode: true });
    const { probe } = mount({ script });
    await opened();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    probe.set(false);
    expect(notice(countdown(8))).not.toBeNull();
    expect(script.calls).toContainEqual({ name: "setConversationMode", args: [false] });
    act(() => script.set({ conversationMode: false }));
    expect(screen.getByText("Hola, soy " + box.state.agentName + ".")).toBeTruthy();
    expect(screen.getByPlaceholderText("Sin conexión…")).toBeTruthy();
    expect(screen.getByText("En cuanto vuelva la conexión, te escucho.")).toBeTruthy();

    probe.set(true);
    expect(notice("Conexión restablecida")).not.toBeNull();
    expect(notice(countdown(8))).toBeNull();
    await passes(2599);
    expect(notice("Conexión restablecida")).not.toBeNull();
    await passes(1);
    expect(notice("Conexión restablecida")).toBeNull();
  });

  it("keeps a refusal's message with a way to log in, and tries no more", async () => {
    box.scriptAlways("POST", "quick/session", {
      status: 500,
      body: detail.text("Kiosko en mantenimiento"),
    });
    const { onLogin, onEspacio } = mount();
    const shown = await screen.findByText("Kiosko en mantenimiento");
    fireEvent.click(within(shown.closest("li") as HTMLElement).getByRole("button"));
    expect(onLogin).toHaveBeenCalledOnce();
    expect(onEspacio).not.toHaveBeenCalled();
    expect(notice(countdown(8))).toBeNull();
    expect(sessionTries()).toBe(1);
  });
});

describe("the voice", () => {
  it.each([
    ["offline", { state: "idle" }, false],
    ["processing", { state: "processing" }, true],
    ["speaking", { state: "speaking", response: "Hola" }, true],
  ] as const)("sends no typed text while %s", async (_, patch, reachable) => {
    const { script, probe, onEspacio } = mount({ script: createScriptedVoice(patch) });
    await waitFor(() => expect(onEspacio).toHaveBeenCalled());
    if (!reachable) probe.set(false);
    const field = screen.getByLabelText(/^Mensaje para /);
    fireEvent.change(field, { target: { value: "hola" } });
    fireEvent.submit(field.closest("form") as HTMLFormElement);
    expect((screen.getByRole("button", { name: "Enviar" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    expect(sent(script)).toEqual([]);
    act(() => script.set({ state: "idle" }));
    if (!reachable) probe.set(true);
    fireEvent.click(screen.getByRole("button", { name: "Enviar" }));
    expect(sent(script)).toEqual([{ name: "sendText", args: ["hola"] }]);
  });

  it.each([
    ["idle", true, "startListening"],
    ["listening", true, "stopRecordingAndProcess"],
    ["processing", true, "interrupt"],
    ["speaking", true, "interrupt"],
    ["idle", false, null],
  ] as const)("a click on the orb while %s (box there %s) calls %s", async (state, there, call) => {
    const { script, probe, onEspacio } = mount({ script: createScriptedVoice({ state }) });
    await waitFor(() => expect(onEspacio).toHaveBeenCalled());
    if (!there) probe.set(false);
    fireEvent.click(screen.getByRole("button", { name: "Hablar" }));
    expect(script.callNames()).toEqual(call ? [call] : []);
  });

  it("shows what is heard, what is asked and the answer, with the conversation mode's label", async () => {
    const { script } = mount();
    await opened();
    act(() => script.set({ state: "listening", transcript: "qué hora" }));
    expect(screen.getByText("Te escucho")).toBeTruthy();
    expect(screen.getByText("qué hora")).toBeTruthy();
    const asked = [{ id: "u1", role: "user" as const, content: "¿Qué hora es?" }];
    act(() => script.set({ state: "processing", conversation: asked, conversationMode: true }));
    expect(screen.getByText("«¿Qué hora es?»")).toBeTruthy();
    expect(screen.getByText("Pensando…")).toBeTruthy();
    expect(screen.getByText("Plática · pensando")).toBeTruthy();
    expect(screen.getByText("Plática fluida · di «adiós» para terminar")).toBeTruthy();
    act(() => script.set({ state: "speaking", response: "<b>Las diez</b>" }));
    // The box's text stays text.
    expect(screen.getByText("<b>Las diez</b>")).toBeTruthy();
    expect(screen.getByText("Plática · te escucho cuando termine")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Terminar" }));
    expect(script.calls.at(-1)).toEqual({ name: "setConversationMode", args: [false] });
  });

  it("shows a conversation's end for 5 s, and never more than two notices", async () => {
    const { script, probe } = mount();
    await opened();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    act(() => script.set({ conversationEnd: { reason: "adios", at: 1 } }));
    expect(notice("Terminamos: te despediste")).not.toBeNull();
    await hand({ path: "/d/a.exe", name: "a.exe", action: "ask" });
    probe.set(false);
    const shown = [...screen.getByRole("list", { name: "Avisos" }).querySelectorAll("li")];
    expect(shown.map((item) => item.firstChild?.textContent)).toEqual([
      countdown(8),
      "Terminamos: te despediste",
    ]);
    probe.set(true);
    await passes(5000);
    expect(notice("Terminamos: te despediste")).toBeNull();
    expect(screen.getByRole("alert").textContent).toContain("No puedo leer a.exe");
  });
});

describe("desktop files", () => {
  it.each([
    ["a.exe", false],
    ["sin-punto", false],
    ["NOTES.MD", true],
    ["scan.PDF", true],
    ["foto.JPeG", true],
  ])("%s is read: %s", async (name, readable) => {
    const { script } = mount();
    await opened();
    await hand({ path: `/d/${name}`, name, action: "attach" });
    if (readable) {
      await waitFor(() => expect(script.callNames()).toEqual(["attachFile"]));
      expect(screen.queryByRole("alert")).toBeNull();
    } else {
      expect(screen.getByRole("alert").textContent).toBe(
        `No puedo leer ${name}: aquí leo imágenes, PDF y archivos de texto`,
      );
      await act(async () => undefined);
      expect(script.callNames()).toEqual([]);
    }
  });

  it("says for 6 s that a file failed, and attaches nothing", async () => {
    const failing: FileReaders = { ...READERS, readText: () => Promise.reject("sin permiso") };
    const { script } = mount({ deps: { readers: failing } });
    await opened();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await hand({ path: "/d/notas.txt", name: "notas.txt", action: "summarize" });
    expect(screen.getByRole("alert").textContent).toContain("notas.txt");
    await passes(5999);
    expect(screen.queryByRole("alert")).not.toBeNull();
    await passes(1);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(script.callNames()).toEqual([]);
  });

  it("marks a file dropped within 2 s of a drag over the window, and a file-manager verb's", async () => {
    const { script } = mount();
    await opened();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    const origins: string[] = [];
    const attachOnce = async (name: string) => {
      await hand({ path: `/d/${name}`, name, action: "ask" });
      await soon(() => expect(script.callNames().at(-1)).toBe("attachFile"));
      const given = script.calls.at(-1)?.args[0] as { id: string; name: string };
      script.calls.length = 0;
      act(() => script.set({ attachments: [{ id: given.id, kind: "text", name }] }));
      const chip = within(screen.getByRole("list", { name: "Adjuntos" })).getByRole("listitem");
      origins.push(chip.textContent ?? "");
    };
    dragOver(true);
    expect(screen.getByText("Suéltalo aquí")).toBeTruthy();
    expect(screen.getByText(/No los guardo en la nube de Ana ni en mi memoria\./)).toBeTruthy();
    await passes(1500);
    await attachOnce("uno.txt");
    dragOver(false);
    await passes(2500);
    await attachOnce("dos.txt");
    await attachOnce("tres.txt");
    expect(origins).toEqual([
      "uno.txt· arrastrado",
      "dos.txt· del clic derecho",
      "tres.txt· del clic derecho",
    ]);
    expect(screen.getByText("No guardo el archivo en la nube de Ana")).toBeTruthy();
    expect(screen.getByPlaceholderText("Pregunta sobre el archivo…")).toBeTruthy();
    expect(screen.getByText("Pregúntame sobre este documento")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Quitar adjunto" }));
    expect(script.calls.at(-1)?.name).toBe("removeAttachment");
  });

  it("asks what a file-manager verb asks once the file is attached", async () => {
    const { script } = mount();
    await opened();
    await hand({ path: "/d/informe.pdf", name: "informe.pdf", action: "summarize" });
    await waitFor(() => expect(script.callNames()).toEqual(["attachFile", "sendText"]));
    expect(script.calls[0].args[0]).toMatchObject({
      name: "informe.pdf",
      mime: "application/pdf",
      base64: "QUJD",
      text: "texto del PDF",
    });
    expect(script.calls[1].args).toEqual(["Resúmelo"]);
  });

  it("refuses a picked file it cannot read and attaches one it can", async () => {
    const { script } = mount();
    await opened();
    const picker = screen.getByTestId("kiosk-file-picker") as HTMLInputElement;
    expect(picker.accept.split(",")).toContain(".yaml");
    fireEvent.change(picker, { target: { files: [new File(["MZ"], "setup.exe")] } });
    expect(screen.getByRole("alert").textContent).toContain("No puedo leer setup.exe");
    fireEvent.change(picker, { target: { files: [new File(["a,b"], "lista.csv")] } });
    await waitFor(() => expect(script.callNames()).toEqual(["attachFile"]));
    expect(script.calls[0].args[0]).toMatchObject({ name: "lista.csv", text: "a,b" });
  });
});

describe("window events", () => {
  it("toggles conversation mode on its hotkey and opens nothing for the clipboard", async () => {
    const { script } = mount();
    await opened();
    const hotkey = () =>
      act(() => void window.dispatchEvent(new CustomEvent("desktop-hotkey-conversation")));
    hotkey();
    expect(script.calls).toEqual([{ name: "setConversationMode", args: [true] }]);
    act(() => script.set({ conversationMode: true }));
    hotkey();
    expect(script.calls.at(-1)).toEqual({ name: "setConversationMode", args: [false] });
    script.calls.length = 0;
    act(
      () =>
        void window.dispatchEvent(
          new CustomEvent("clipboard-assist", { detail: { content: "Reunión el martes" } }),
        ),
    );
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByText("Reunión el martes")).toBeNull();
    expect(script.calls).toEqual([]);
  });
});

describe("the confirmation of a desktop action", () => {
  const context = (controller = new AbortController(), ms = 30_000) => ({
    expiresAt: Date.now() + ms,
    signal: controller.signal,
  });

  it("names a link by its host, warns about it, and answers true on Permitir", async () => {
    const { ask } = mount();
    await opened();
    let answer: Promise<boolean | "always"> = Promise.resolve(false);
    act(() => void (answer = ask({}, context())));
    const dialog = screen.getByRole("alertdialog");
    expect(within(dialog).getByText(`${box.state.agentName} quiere abrir un enlace`)).toBeTruthy();
    expect(within(dialog).getByText("ejemplo.com")).toBeTruthy();
    expect(dialog.textContent).toContain(
      `La dirección la eligió ${box.state.agentName}; no salió de tus palabras. Revísala antes de abrirla. Sin sesión te pregunto cada vez; para no volver a preguntar, inicia sesión.`,
    );
    fireEvent.click(within(dialog).getByRole("button", { name: "Permitir" }));
    expect(await answer).toBe(true);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it.each([
    [{ args: { url: "https://bücher.example/" } }, "abrir un enlace", "xn--bcher-kva.example"],
    [{ verb: "open_app", args: { name: "/usr/bin/gimp" } }, "abrir una aplicación", "gimp"],
    [{ args: { url: "ejemplo" } }, "hacer algo en esta computadora", "open_url"],
  ])("names %o as %s %s, always with the no-session note", async (command, action, target) => {
    const { ask } = mount();
    await opened();
    act(() => void ask(command, context()));
    const dialog = screen.getByRole("alertdialog");
    expect(within(dialog).getByText(`${box.state.agentName} quiere ${action}`)).toBeTruthy();
    expect(within(dialog).getByText(target)).toBeTruthy();
    expect(dialog.textContent?.includes("no salió de tus palabras")).toBe(
      action === "abrir un enlace",
    );
    expect(dialog.textContent).toContain("Sin sesión te pregunto cada vez");
  });

  it("refuses on Escape and gives the focus back to where it was", async () => {
    const { ask } = mount();
    await opened();
    const login = screen.getByRole("button", { name: "Iniciar sesión" });
    login.focus();
    let answer: Promise<boolean | "always"> = Promise.resolve(true);
    act(() => void (answer = ask({}, context())));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "No" }));
    fireEvent.keyDown(document, { key: "Escape" });
    expect(await answer).toBe(false);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(document.activeElement).toBe(login);
  });

  it("closes and refuses when the agent gives the question up", async () => {
    const { ask } = mount();
    await opened();
    const controller = new AbortController();
    let answer: Promise<boolean | "always"> = Promise.resolve(true);
    act(() => void (answer = ask({}, context(controller))));
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    act(() => controller.abort());
    expect(await answer).toBe(false);
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("shows one question at a time and waits for permission in the status", async () => {
    const { ask } = mount({ script: createScriptedVoice({ state: "processing" }) });
    await screen.findByText("Pensando…");
    let first: Promise<boolean | "always"> = Promise.resolve(false);
    act(() => void (first = ask({}, context())));
    expect(screen.getByText("Esperando tu permiso…")).toBeTruthy();
    let second: Promise<boolean | "always"> = Promise.resolve(true);
    act(() => void (second = ask({ id: "c2", args: { url: "https://otro.example" } }, context())));
    expect(await second).toBe(false);
    expect(screen.getAllByRole("alertdialog")).toHaveLength(1);
    expect(screen.getByText("ejemplo.com")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Permitir" }));
    expect(await first).toBe(true);
    expect(screen.getByText("Pensando…")).toBeTruthy();
  });

  it("through the desktop agent: a second request is busy and one left 30 s unanswered expires", async () => {
    const { handler } = mount({ deps: { setConfirmHandler: undefined } });
    await opened();
    expect(handler()).toBeNull();
    vi.useFakeTimers({
      toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"],
    });
    let outcome: Promise<string> = Promise.resolve("");
    act(() => void (outcome = requestConfirmation(COMMAND)));
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    expect(await requestConfirmation({ ...COMMAND, id: "c2" })).toBe("busy");
    const bar = screen.getByRole("progressbar");
    expect(bar.getAttribute("aria-valuenow")).toBe("100");
    await passes(15_000);
    expect(bar.getAttribute("aria-valuenow")).toBe("50");
    await passes(15_000);
    expect(await outcome).toBe("expired");
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
