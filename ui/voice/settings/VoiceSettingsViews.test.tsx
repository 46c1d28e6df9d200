import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { preferenceControls } from "../../../tests/fakebox";
import { voiceControls } from "../../../tests/fakebox/routes/voice";
import { setSessionTokens } from "../../shell/client";
import { signedInPageBox } from "../../testing/signedInPage";
import { untilSettled } from "../../testing/untilSettled";
import { VoicePanel } from "./classic/VoicePanel";
import { V3VoiceSection } from "./v3/V3VoiceSection";

const box = signedInPageBox();

beforeEach(() => {
  URL.createObjectURL = () => "blob:voz";
  URL.revokeObjectURL = () => undefined;
  // A clip that keeps playing until it is stopped.
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(
    () => new Promise(() => undefined),
  );
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function asLuis() {
  const reply = box.current.state.sessionReply("p-luis", null);
  await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
}

const classic = (isAdmin = true) => render(<VoicePanel dark={false} isAdmin={isAdmin} />);

const v3 = () => {
  const avisa = vi.fn();
  const pide = vi.fn((request: { go(values: Record<string, string>): unknown }) => request.go({}));
  render(<V3VoiceSection agente="Velmora" avisa={avisa} pide={pide} />);
  return avisa;
};

// A file chosen in the picker; each choice replaces the one before, as the browser's does.
function pickFile(picker: HTMLElement, file: File) {
  Object.defineProperty(picker, "files", { configurable: true, value: [file] });
  fireEvent.change(picker);
}
const radio = (name: RegExp | string) => screen.getByRole("radio", { name });
const checked = (name: RegExp | string) => radio(name).getAttribute("aria-checked") === "true";
const enginePolls = () => box.current.requests("GET", "voice/engines").length;
const puts = () => box.current.requests("PUT", "settings/voice").map((r) => r.body);
// Only the intervals are faked: the requests to the box run on real sockets.
const fakeIntervals = () => vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
const tick = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("the classic voice panel", () => {
  it("has no voices on Qwen3 before its download, and takes the first voice of a new engine", async () => {
    classic();
    await untilSettled(() => expect(checked(/^Santa/)).toBe(true));
    expect(within(radio(/^Dora/)).getByText("Español ♀")).toBeTruthy();
    expect(within(radio(/^George/)).getByText("English (UK) ♂")).toBeTruthy();
    expect(screen.getByText("Motor activo: Kokoro")).toBeTruthy();

    fireEvent.click(radio(/^Qwen3-TTS/));
    await untilSettled(() =>
      expect(screen.getByText(/Qwen3-TTS no está descargado.*Ocupa unos 4.2 GB/)).toBeTruthy(),
    );
    expect(
      screen.getByText("No hay voces disponibles para este idioma en este motor."),
    ).toBeTruthy();
    expect(screen.getByRole("button", { name: "Guardar" })).toHaveProperty("disabled", true);
    expect(screen.getByText("Cambios sin guardar")).toBeTruthy();

    fireEvent.click(radio(/^Kokoro/));
    await untilSettled(() => expect(checked(/^Dora/)).toBe(true));
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await untilSettled(() => expect(screen.getByText("Guardado")).toBeTruthy());
    expect(puts()).toEqual([{ voice_id: "ef_dora", tts_engine: "kokoro" }]);
    expect(screen.getByText("Motor activo: Kokoro")).toBeTruthy();
  });

  it("shows a refused save's words and puts the saved voice back", async () => {
    classic();
    await untilSettled(() => expect(checked(/^Santa/)).toBe(true));
    box.current.script("PUT", "settings/voice", {
      status: 503,
      body: { detail: { code: "busy", message: "La caja está ocupada" } },
    });
    fireEvent.click(radio(/^Alex/));
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await untilSettled(() => expect(screen.getByText("La caja está ocupada")).toBeTruthy());
    expect(checked(/^Santa/)).toBe(true);
    expect(preferenceControls(box.current).voice).toEqual({
      voice_id: "em_santa",
      tts_engine: "kokoro",
    });
  });

  it("shows someone who is not an administrator the choices off, and the box refuses him", async () => {
    await asLuis();
    const { rerender } = classic(false);
    await untilSettled(() => expect(checked(/^Santa/)).toBe(true));
    expect(
      screen.getByText("Solo el administrador puede cambiar la configuración de voz."),
    ).toBeTruthy();
    expect(radio(/^Qwen3-TTS/)).toHaveProperty("disabled", true);
    expect(radio(/^Dora/)).toHaveProperty("disabled", true);
    expect(screen.queryByRole("button", { name: "Guardar" })).toBeNull();
    // Even a screen that took him for an administrator is refused by the box.
    rerender(<VoicePanel dark={false} isAdmin />);
    fireEvent.click(radio(/^Dora/));
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await untilSettled(() =>
      expect(screen.getByText("Solo el administrador cambia la voz")).toBeTruthy(),
    );
    expect(checked(/^Santa/)).toBe(true);
  });

  it("tries a voice with the chosen engine, one at a time", async () => {
    classic();
    await untilSettled(() => expect(checked(/^Santa/)).toBe(true));
    const [first] = screen.getAllByRole("button", { name: "Probar" });
    fireEvent.click(first);
    await untilSettled(() =>
      expect(preferenceControls(box.current).samples).toEqual([
        {
          path: "voice/synthesize",
          text: "Hola, este es mi sistema de voz.",
          voice: "ef_dora",
          engine: "kokoro",
          lang: "es",
        },
      ]),
    );
    expect(
      screen
        .getAllByRole("button", { name: "Probar" })
        .every((b) => (b as HTMLButtonElement).disabled),
    ).toBe(true);
  });

  it("follows a download every 5 s while it runs, then lists Qwen3's voices", async () => {
    fakeIntervals();
    const qwen3 = voiceControls(box.current).qwen3;
    preferenceControls(box.current).voice = { voice_id: "clon_velisa", tts_engine: "qwen3" };
    classic();
    fireEvent.click(
      await untilSettled(() => screen.getByRole("button", { name: "Descargar Qwen3-TTS" })),
    );
    await untilSettled(() => expect(screen.getByText("En cola…")).toBeTruthy());
    expect(
      screen.getByText("Mientras tanto la voz sigue con Kokoro. Te aviso cuando termine."),
    ).toBeTruthy();
    const polls = enginePolls();
    box.current.clock.advance(qwen3.phaseMs);
    await tick(5_000);
    await untilSettled(() =>
      expect(screen.getByText("Descargando e instalando (puede tardar 10-20 min)…")).toBeTruthy(),
    );
    expect(enginePolls()).toBe(polls + 1);
    box.current.clock.advance(3 * qwen3.phaseMs);
    await tick(5_000);
    await untilSettled(() => expect(checked(/^Velisa/)).toBe(true));
    expect(screen.getByRole("button", { name: "Desinstalar Qwen3-TTS" })).toBeTruthy();
    const done = enginePolls();
    await tick(15_000);
    expect(enginePolls()).toBe(done);
  });

  it("asks before removing Qwen3-TTS and reads the setting again once it is gone", async () => {
    fakeIntervals();
    const qwen3 = voiceControls(box.current).qwen3;
    qwen3.installed = true;
    preferenceControls(box.current).voice = { voice_id: "clon_velisa", tts_engine: "qwen3" };
    classic();
    fireEvent.click(
      await untilSettled(() => screen.getByRole("button", { name: "Desinstalar Qwen3-TTS" })),
    );
    const dialog = await untilSettled(() => screen.getByRole("alertdialog"));
    expect(
      within(dialog).getByText("La voz volverá a Kokoro. Tus voces clonadas se conservan."),
    ).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Desinstalar" }));
    await untilSettled(() => expect(screen.getByText("Desinstalando…")).toBeTruthy());
    box.current.clock.advance(qwen3.phaseMs);
    await tick(5_000);
    await untilSettled(() => expect(screen.getByText("Motor activo: Kokoro")).toBeTruthy());
    // Kokoro's voices come in with their own read, after the setting's.
    await untilSettled(() => expect(checked(/^Santa/)).toBe(true));
  });

  it("clones a voice from a WAV, cutting its name at 40, and lists it", async () => {
    // jsdom's File is not one Node's fetch can send; a web view has only the one kind.
    const { Blob: NodeBlob, File: NodeFile } = await import("node:buffer");
    const NodeFormData = (await new Response(new URLSearchParams("a=1")).formData()).constructor;
    vi.stubGlobal("FormData", NodeFormData);
    vi.stubGlobal("File", NodeFile);
    vi.stubGlobal("Blob", NodeBlob);
    voiceControls(box.current).qwen3.installed = true;
    preferenceControls(box.current).voice = { voice_id: "clon_velisa", tts_engine: "qwen3" };
    classic();
    fireEvent.click(
      await untilSettled(() => screen.getByRole("button", { name: "Clonar una voz" })),
    );
    const create = screen.getByRole("button", { name: "Crear voz" });
    fireEvent.change(screen.getByPlaceholderText("Nombre de la voz"), {
      target: { value: `${"a".repeat(40)}b` },
    });
    fireEvent.change(
      screen.getByPlaceholderText("Lo que se dice en el audio, palabra por palabra"),
      {
        target: { value: "  Hola, soy yo.  " },
      },
    );
    const picker = screen.getByLabelText("Audio de la voz");
    pickFile(picker, new File(["x"], "voz.mp3", { type: "audio/mpeg" }));
    expect(screen.getByText("Elige un audio WAV, FLAC u OGG.")).toBeTruthy();
    expect(create).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("radio", { name: "Masculina" }));
    pickFile(picker, new File(["RIFF"], "voz.wav", { type: "audio/wav" }));
    fireEvent.click(create);
    await untilSettled(() =>
      expect(
        screen.getByText(`Voz «${"a".repeat(40)}» lista. Elígela en la lista de voces.`),
      ).toBeTruthy(),
    );
    expect(voiceControls(box.current).qwen3.cloneRequests).toMatchObject([
      { name: "a".repeat(40), gender: "male", refText: "Hola, soy yo.", fileName: "voz.wav" },
    ]);
    await untilSettled(() => expect(radio(new RegExp(`^${"a".repeat(40)}`))).toBeTruthy());
    expect(screen.getByPlaceholderText("Nombre de la voz")).toHaveProperty("value", "");
    vi.unstubAllGlobals();
  });

  it("says when the setting cannot be read and reads it again", async () => {
    box.current.script("GET", "settings/voice", { status: 500, body: { detail: "x" } });
    classic();
    await untilSettled(() =>
      expect(screen.getByText("No se pudo cargar la configuración de voz")).toBeTruthy(),
    );
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await untilSettled(() => expect(checked(/^Santa/)).toBe(true));
    expect(puts()).toEqual([]);
  });
});

const row = (name: string) =>
  screen.getByText(name, { selector: ".cf-row-t" }).closest(".cf-row") as HTMLElement;

describe("the v3 voice page", () => {
  it("lists the Spanish voices and chooses one at once", async () => {
    const avisa = v3();
    await untilSettled(() =>
      expect(screen.getByText("Ahora hablo como Santa con Kokoro")).toBeTruthy(),
    );
    expect(within(row("Santa")).getByText("En uso")).toBeTruthy();
    expect(within(row("Dora")).getByText("Femenina · español")).toBeTruthy();
    expect(screen.queryByText("Sarah")).toBeNull();
    fireEvent.click(within(row("Dora")).getByRole("button", { name: "Elegir" }));
    expect(within(row("Dora")).getByText("En uso")).toBeTruthy();
    await untilSettled(() => expect(avisa).toHaveBeenCalledWith("Ahora hablo como Dora"));
    expect(puts()).toEqual([{ voice_id: "ef_dora", tts_engine: "kokoro" }]);
  });

  it("puts the voice back when the box refuses the choice", async () => {
    await asLuis();
    const avisa = v3();
    await untilSettled(() => expect(within(row("Santa")).getByText("En uso")).toBeTruthy());
    fireEvent.click(within(row("Alex")).getByRole("button", { name: "Elegir" }));
    await untilSettled(() =>
      expect(avisa).toHaveBeenCalledWith(
        "No pude cambiarla: Solo el administrador cambia la voz",
        "mal",
      ),
    );
    expect(within(row("Santa")).getByText("En uso")).toBeTruthy();
    expect(within(row("Alex")).queryByText("En uso")).toBeNull();
  });

  it("offers Qwen3's samples before its download and says so when one cannot play", async () => {
    const avisa = v3();
    fireEvent.click(
      await untilSettled(() => screen.getByRole("button", { name: "Qwen3 · voces mexicanas" })),
    );
    await untilSettled(() => expect(screen.getByText("Qwen3 no está descargado")).toBeTruthy());
    // Qwen3's voices are listed only once it is downloaded, so nothing can be chosen yet.
    expect(screen.queryByRole("button", { name: "Elegir" })).toBeNull();
    voiceControls(box.current).qwen3.installed = true;
    fireEvent.click(screen.getByRole("button", { name: "Kokoro · rápido" }));
    fireEvent.click(screen.getByRole("button", { name: "Qwen3 · voces mexicanas" }));
    await untilSettled(() =>
      expect(within(row("Velisa")).getByText("Femenina · español · muestra grabada")).toBeTruthy(),
    );
    // jsdom serves no bundle, so the sample's bytes never come.
    fireEvent.click(within(row("Velisa")).getByRole("button", { name: "Escuchar" }));
    await untilSettled(() =>
      expect(avisa).toHaveBeenCalledWith("No pude reproducir la muestra", "mal"),
    );
    expect(preferenceControls(box.current).samples).toEqual([]);
  });

  it("tells a choice across engines takes a moment, and previews Qwen3 once it speaks", async () => {
    voiceControls(box.current).qwen3.installed = true;
    const avisa = v3();
    fireEvent.click(
      await untilSettled(() => screen.getByRole("button", { name: "Qwen3 · voces mexicanas" })),
    );
    fireEvent.click(
      await untilSettled(() => within(row("Tomaro")).getByRole("button", { name: "Elegir" })),
    );
    await untilSettled(() =>
      expect(avisa).toHaveBeenCalledWith("Ahora hablo como Tomaro; la primera frase tarda un poco"),
    );
    expect(screen.getByText(/^Qwen3 usa ~3 GB de memoria de video/)).toBeTruthy();
    expect(screen.getByText("Ahora hablo como Tomaro con Qwen3")).toBeTruthy();
    fireEvent.click(within(row("Velisa")).getByRole("button", { name: "Escuchar" }));
    await untilSettled(() => expect(within(row("Velisa")).getByText("Sonando…")).toBeTruthy());
    expect(preferenceControls(box.current).samples).toEqual([
      {
        path: "voice/preview",
        text: "Hola, soy Velmora. Así sueno con la voz de Velisa.",
        voice: "clon_velisa",
        engine: "qwen3",
        lang: "es",
      },
    ]);
  });

  it.each([
    [{ status: 502, body: { detail: "Sin GPU" } }, "Sin GPU"],
    [{ status: 502, body: { ok: false } }, "La voz no contestó"],
  ])("shows a preview that failed with %j as %j", async (answer, text) => {
    const avisa = v3();
    box.current.script("POST", "voice/preview", answer);
    fireEvent.click(
      await untilSettled(() => within(row("Dora")).getByRole("button", { name: "Escuchar" })),
    );
    await untilSettled(() => expect(avisa).toHaveBeenCalledWith(text, "mal"));
    expect(within(row("Dora")).getByRole("button", { name: "Escuchar" })).toBeTruthy();
  });

  it("polls a download every 5 s until it is installed, then offers Velisa and Tomaro", async () => {
    fakeIntervals();
    const qwen3 = voiceControls(box.current).qwen3;
    const avisa = v3();
    fireEvent.click(
      await untilSettled(() => screen.getByRole("button", { name: "Qwen3 · voces mexicanas" })),
    );
    fireEvent.click(await untilSettled(() => screen.getByRole("button", { name: "Descargar" })));
    await untilSettled(() => expect(screen.getByText("Descargando")).toBeTruthy());
    expect(avisa).toHaveBeenCalledWith("Empecé a descargar Qwen3; te aviso cuando esté");
    expect(
      screen.getByText("Mientras tanto sigo hablando con Kokoro. Te aviso cuando termine."),
    ).toBeTruthy();
    const polls = enginePolls();
    for (const [n, phase] of ["Descargando e instalando (10-20 min)…", "Arrancando…"].entries()) {
      box.current.clock.advance(qwen3.phaseMs);
      await tick(5_000);
      await untilSettled(() => expect(screen.getByText(phase)).toBeTruthy());
      expect(enginePolls()).toBe(polls + n + 1);
    }
    box.current.clock.advance(2 * qwen3.phaseMs);
    await tick(5_000);
    await untilSettled(() => expect(screen.getByText("Qwen3 descargado")).toBeTruthy());
    expect(avisa).toHaveBeenCalledWith("Qwen3 ya está listo: elige a Velisa o a Tomaro");
    await untilSettled(() =>
      expect(within(row("Velisa")).getByRole("button", { name: "Elegir" })).toBeTruthy(),
    );
    const done = enginePolls();
    await tick(20_000);
    expect(enginePolls()).toBe(done);
  });

  it("tells a failed download and a removal asked for", async () => {
    const qwen3 = voiceControls(box.current).qwen3;
    qwen3.lastJob = { phase: "failed", detail: { message: "Sin espacio en disco" } };
    const avisa = v3();
    fireEvent.click(
      await untilSettled(() => screen.getByRole("button", { name: "Qwen3 · voces mexicanas" })),
    );
    await untilSettled(() =>
      expect(screen.getByText("No se pudo la última vez: Sin espacio en disco")).toBeTruthy(),
    );
    expect(screen.getByText("Falló")).toBeTruthy();
    box.current.script("POST", "voice/engines/qwen3/install", {
      status: 507,
      body: { detail: "Disco lleno" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await untilSettled(() => expect(avisa).toHaveBeenCalledWith("No pude: Disco lleno", "mal"));
  });

  it("asks before removing Qwen3 and follows the removal", async () => {
    voiceControls(box.current).qwen3.installed = true;
    preferenceControls(box.current).voice = { voice_id: "clon_velisa", tts_engine: "qwen3" };
    const avisa = v3();
    await untilSettled(() => expect(screen.getByText("Qwen3 descargado")).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "Desinstalar" }));
    await untilSettled(() =>
      expect(avisa).toHaveBeenCalledWith("Desinstalando Qwen3; la voz vuelve a Kokoro"),
    );
    await untilSettled(() => expect(screen.getByText("Desinstalando")).toBeTruthy());
    expect(screen.getByText("Desinstalando…")).toBeTruthy();
    expect(box.current.requests("POST", "voice/engines/qwen3/uninstall")).toHaveLength(1);
  });

  it("says when the voice cannot be read, and reads it again", async () => {
    box.current.script("GET", "settings/voice", { status: 500, body: { detail: "x" } });
    v3();
    await untilSettled(() => expect(screen.getByText("No pude leer la voz")).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await untilSettled(() =>
      expect(screen.getByText("Ahora hablo como Santa con Kokoro")).toBeTruthy(),
    );
  });

  it("reads the microphone again when the system's devices change", async () => {
    const devices = new EventTarget() as EventTarget & { enumerateDevices(): Promise<unknown[]> };
    let inputs: unknown[] = [];
    devices.enumerateDevices = async () => inputs;
    vi.stubGlobal("navigator", {
      ...navigator,
      mediaDevices: devices,
      permissions: { query: async () => ({ state: "granted" }) },
    });
    v3();
    await untilSettled(() => expect(screen.getByText("No hay micrófono conectado")).toBeTruthy());
    inputs = [{ kind: "audioinput", deviceId: "default", label: "Default - Mic X" }];
    devices.dispatchEvent(new Event("devicechange"));
    await untilSettled(() => expect(screen.getByText("Micrófono (Mic X)")).toBeTruthy());
    expect(screen.getByText("Listo")).toBeTruthy();
    vi.unstubAllGlobals();
  });
});
