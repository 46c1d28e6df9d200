// The v3 kiosk page's rules as tables: the orb by voice state and window height, its mood, the
// status line, the chat bar's texts, how a file came, and how a desktop action is named.
import { describe, expect, it } from "vitest";
import type { ActionCommand } from "../../desktop";
import { IDLE_VOICE_STATE, type VoiceEngineState } from "../../voice";
import {
  chatHint,
  chatPlaceholder,
  confirmSubject,
  conversationLabel,
  desktopFileOrigin,
  dropTexts,
  kioskOrbMood,
  kioskOrbPlace,
  kioskPhase,
  kioskStatus,
  linkHost,
  orbClick,
  canSend,
  v3KioskGreeting,
} from "./v3KioskRules";

const engine = (patch: Partial<VoiceEngineState> = {}): VoiceEngineState => ({
  ...IDLE_VOICE_STATE,
  ...patch,
});

describe("the orb", () => {
  // 676 px is the reference height; 400 px and 1200 px are past the scale's two limits.
  it.each([
    ["idle", 676, 1000, { x: 500, y: 243, size: 210 }],
    ["listening", 676, 1000, { x: 500, y: 216, size: 230 }],
    ["thinking", 676, 1000, { x: 500, y: 189, size: 150 }],
    ["answering", 676, 1000, { x: 500, y: 149, size: 118 }],
    ["idle", 400, 800, { x: 400, y: 144, size: 172 }],
    ["listening", 400, 800, { x: 400, y: 128, size: 189 }],
    ["idle", 1200, 800, { x: 400, y: 432, size: 252 }],
    ["answering", 1200, 800, { x: 400, y: 264, size: 142 }],
    ["thinking", 760, 800, { x: 400, y: 213, size: 169 }],
  ] as const)("stands %s in a %i px page %i px wide at %o", (phase, height, width, spot) => {
    const place = kioskOrbPlace(phase, height, width);
    expect({ x: place.x, y: place.y, size: place.size }).toEqual(spot);
    expect(place.statusTop).toBe(spot.y + spot.size / 2 + 26);
  });

  it.each([
    [{ state: "idle" }, "idle"],
    [{ state: "listening" }, "listening"],
    [{ state: "processing" }, "thinking"],
    [{ state: "processing", response: "Hoy" }, "answering"],
    [{ state: "speaking", response: "Hoy" }, "answering"],
  ] as const)("takes the place of %o: %s", (patch, phase) => {
    expect(kioskPhase(engine(patch))).toBe(phase);
  });

  it.each([
    ["idle", false, false, ""],
    ["listening", false, false, "speak"],
    ["processing", false, false, "busy"],
    ["speaking", false, false, "speak"],
    ["speaking", false, true, "bloom"],
    ["idle", false, true, "bloom"],
    ["idle", true, false, "hurt"],
    ["listening", true, true, "hurt"],
  ] as const)("%s (offline %s, dragging %s) is in mood %j", (state, offline, dragging, mood) => {
    expect(kioskOrbMood({ state, offline, dragging })).toBe(mood);
  });

  it.each([
    ["idle", false, "listen"],
    ["listening", false, "send"],
    ["processing", false, "interrupt"],
    ["speaking", false, "interrupt"],
    ["idle", true, null],
    ["speaking", true, null],
  ] as const)("a click while %s (offline %s) does %s", (state, offline, action) => {
    expect(orbClick(state, offline)).toBe(action);
  });

  it.each([
    ["idle", false, true],
    ["listening", false, true],
    ["processing", false, false],
    ["speaking", false, false],
    ["idle", true, false],
  ] as const)("typed text while %s (offline %s) may go: %s", (state, offline, ok) => {
    expect(canSend(state, offline)).toBe(ok);
  });
});

describe("the texts", () => {
  it.each([
    [0, "Buenos días"],
    [11, "Buenos días"],
    [12, "Buenas tardes"],
    [18, "Buenas tardes"],
    [19, "Buenas noches"],
    [23, "Buenas noches"],
  ])("greets at %i:30 with %s", (hour, text) => {
    expect(v3KioskGreeting(new Date(2026, 11, 16, hour, 30))).toBe(text);
  });

  const asked = [{ id: "u1", role: "user" as const, content: "¿Qué hora es?" }];
  it.each([
    [{}, false, false, { kind: "hello", text: "Hola, soy Vera." }],
    [{ state: "listening" }, true, false, { kind: "hello", text: "Hola, soy Vera." }],
    [
      { state: "listening", transcript: "qué" },
      false,
      false,
      { kind: "listening", label: "Te escucho", transcript: "qué" },
    ],
    [
      { state: "listening", conversationMode: true },
      false,
      false,
      { kind: "listening", label: "Plática · te escucho", transcript: "" },
    ],
    [
      { state: "processing", conversation: asked },
      false,
      false,
      { kind: "thinking", asked: "¿Qué hora es?", line: "Pensando…" },
    ],
    [
      { state: "processing", conversation: asked, activity: "Buscando" },
      false,
      false,
      { kind: "thinking", asked: "¿Qué hora es?", line: "Buscando" },
    ],
    [
      { state: "processing", conversation: asked, activity: "Buscando" },
      false,
      true,
      { kind: "thinking", asked: "¿Qué hora es?", line: "Esperando tu permiso…" },
    ],
    [
      { state: "speaking", conversation: asked, response: "Las diez" },
      false,
      false,
      { kind: "answering", asked: "¿Qué hora es?", answer: "Las diez" },
    ],
  ] as const)("status of %o (offline %s, asking %s)", (patch, offline, confirming, status) => {
    const input = { engine: engine(patch), offline, agentName: "Vera", confirming };
    expect(kioskStatus(input)).toEqual(status);
  });

  it.each([
    [false, "idle", null],
    [true, "idle", "Plática · tu turno"],
    [true, "processing", "Plática · pensando"],
    [true, "speaking", "Plática · te escucho cuando termine"],
    [true, "listening", null],
  ] as const)("in conversation mode %s while %s labels %j", (conversationMode, state, label) => {
    expect(conversationLabel({ conversationMode, state })).toBe(label);
  });

  const image = [{ kind: "image" as const }];
  const text = [{ kind: "text" as const }];
  it.each([
    [true, image, "Sin conexión…", "En cuanto vuelva la conexión, te escucho."],
    [false, image, "Pregunta sobre el archivo…", "Pregúntame sobre esta imagen"],
    [false, text, "Pregunta sobre el archivo…", "Pregúntame sobre este documento"],
    [false, [], "Escríbeme o toca el orbe para hablar", "Di «Vera» o toca el orbe para hablar"],
  ])("the chat bar offline %s with %o", (offline, attachments, placeholder, hint) => {
    expect(chatPlaceholder(offline, attachments)).toBe(placeholder);
    expect(chatHint(offline, attachments, "Vera")).toBe(hint);
  });

  it.each([
    [
      "Ana",
      "Leo imágenes, PDF y archivos de texto. No los guardo en la nube de Ana ni en mi memoria.",
    ],
    ["", "Leo imágenes, PDF y archivos de texto."],
  ])("a drag with owner %j says %j", (owner, body) => {
    expect(dropTexts(owner)).toEqual({ title: "Suéltalo aquí", body });
  });
});

describe("how a desktop file came", () => {
  it.each([
    [null, 10_000, "del clic derecho"],
    [8500, 10_000, "arrastrado"],
    [8000, 10_000, "arrastrado"],
    [7500, 10_000, "del clic derecho"],
  ])("a drag at %j and the file at %i: %s", (dragAt, at, origin) => {
    expect(desktopFileOrigin(dragAt, at)).toBe(origin);
  });
});

describe("naming a desktop action", () => {
  const command = (
    verb: string,
    args: Record<string, unknown>,
  ): Pick<ActionCommand, "verb" | "args"> => ({
    verb,
    args,
  });

  it.each([
    ["https://www.ejemplo.com/x", "ejemplo.com"],
    ["https://bücher.example/", "xn--bcher-kva.example"],
    ["https://WWW.Ejemplo.COM", "ejemplo.com"],
    ["http://wwwhoy.es/", "wwwhoy.es"],
    ["https://sub.www.ejemplo.com", "sub.www.ejemplo.com"],
    ["https://user:pw@banco.example@ataque.example/", "ataque.example"],
    ["no es una dirección", null],
  ])("the link %j is shown as %j", (url, host) => {
    expect(linkHost(url)).toBe(host);
  });

  it.each([
    [
      command("open_url", { url: "https://www.ejemplo.com/x" }),
      "abrir un enlace",
      "ejemplo.com",
      true,
    ],
    [command("open_app", { name: "/usr/bin/firefox" }), "abrir una aplicación", "firefox", false],
    [
      command("open_app", { name: "C:\\Program Files\\Code\\code.exe" }),
      "abrir una aplicación",
      "code.exe",
      false,
    ],
    [command("open_url", { url: "::no" }), "hacer algo en esta computadora", "open_url", false],
    [command("open_url", {}), "hacer algo en esta computadora", "open_url", false],
    [command("open_app", { name: "  " }), "hacer algo en esta computadora", "open_app", false],
    [command("screenshot", {}), "hacer algo en esta computadora", "screenshot", false],
  ])("%o is %j %j", (given, action, target, isLink) => {
    expect(confirmSubject(given)).toEqual({ action, target, isLink });
  });
});
