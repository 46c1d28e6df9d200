// Global dictation in the real program, signed in as Ana on the classic chat. The web view records
// from the suite's sound server, into which the test speaks between the two presses of the
// dictation hotkey typed on the display, so the host's own grab, bridge, island window, clipboard,
// key presses and capture path carry it, and the text lands where the keyboard is: the chat's
// "Mensaje", and a text field in another program's window, a GTK window of the test's own.
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { describe, expect, it } from "vitest";
import { voiceControls } from "../fakebox/routes/voice";
import { startProgram, type Program } from "./driver";
import { expectHeard, pressHotkey, speak, withVoiceWatch, xdotool } from "./microphone";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const MESSAGE = `document.querySelector('textarea[aria-label="Mensaje"]')`;

const pressDictation = () => pressHotkey(program, "ctrl+shift+d");

const islandStates = () =>
  program.run<string[]>(
    "island",
    `return window.__realIslandEvents.filter((e) => e.event === "island:state").map((e) => e.payload);`,
  );

describe("global dictation in the real program", () => {
  it("types what was dictated into the focused chat: dictating, thinking, idle on the island, the whole take uploaded in Spanish", async () => {
    program = await startProgram(DRIVER, withVoiceWatch(scene.profile.environment()));
    await signInAna(program);
    await program.run("main", `${HELPERS} byText("button", "Asistente IA").click();`);
    await program.waitFor("main", `return !!${MESSAGE};`, "the chat");
    await program.run(
      "island",
      `window.__realIslandEvents = [];
      window.__VELMORA_EVENTS__.subscribe((event, payload) => window.__realIslandEvents.push({ event, payload }));
      return true;`,
    );
    const mainWindow = xdotool("search", "--onlyvisible", "--name", "^Velmora$").split("\n")[0];
    xdotool("windowfocus", "--sync", mainWindow);
    await program.run("main", `${MESSAGE}.focus(); return true;`);
    voiceControls(scene.box).pathReplies["quick/voice/transcribe"].push({
      status: 200,
      body: { text: "<|channel|>final<|message|>Recuérdame\ncomprar pan" },
    });

    await pressDictation();
    await program.waitFor(
      "island",
      `return window.__realIslandEvents.some((e) => e.event === "island:state" && e.payload === "dictating");`,
      "the island dictating",
    );
    const played = await speak("long");
    await pressDictation();
    await program.waitFor(
      "main",
      `return ${MESSAGE}.value === "Recuérdame comprar pan";`,
      "the dictated text in Mensaje",
      20_000,
    );

    const states = (await islandStates()).filter((state, i, all) => state !== all[i - 1]);
    expect(states.slice(states.indexOf("dictating"))).toEqual(["dictating", "thinking", "idle"]);
    // The wake word listens on the same microphone and may send a clip of the words of its own.
    const dictated = voiceControls(scene.box).transcriptions.filter(
      (t) => !t.fileName.startsWith("wake."),
    );
    expect(dictated).toHaveLength(1);
    expect(dictated[0]).toMatchObject({ language: "es" });
    expectHeard(dictated[0], "recording", played);
    expect(scene.box.requests("POST", "quick/voice/transcribe")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("types what was dictated into another program's focused text field", async () => {
    const notes = startNotes();
    try {
      await notes.ready;
      const notesWindow = xdotool("search", "--onlyvisible", "--name", "^Notas de prueba$");
      xdotool("windowfocus", "--sync", notesWindow.split("\n")[0]);
      const before = voiceControls(scene.box).transcriptions.length;
      voiceControls(scene.box).pathReplies["quick/voice/transcribe"].push({
        status: 200,
        body: { text: "Llamar a Marta el jueves" },
      });
      await pressDictation();
      const played = await speak("long");
      await pressDictation();
      await notes.holds("Llamar a Marta el jueves");
      const dictated = voiceControls(scene.box)
        .transcriptions.slice(before)
        .filter((t) => !t.fileName.startsWith("wake."));
      expect(dictated).toHaveLength(1);
      expectHeard(dictated[0], "recording", played);
      // Nothing of it went to the chat, which had the keyboard last.
      expect(await program.run<string>("main", `return ${MESSAGE}.value;`)).toBe(
        "Recuérdame comprar pan",
      );
      expect(await pageErrors(program)).toEqual([]);
    } finally {
      notes.stop();
    }
  });
});

/**
 * Another program with a text field: a GTK window of one entry, which writes its text on a line
 * whenever it changes.
 */
function startNotes() {
  const script = [
    "import gi",
    "gi.require_version('Gtk', '3.0')",
    "from gi.repository import Gtk",
    "window = Gtk.Window(title='Notas de prueba')",
    "entry = Gtk.Entry()",
    "entry.connect('changed', lambda e: print(e.get_text(), flush=True))",
    "window.add(entry)",
    "window.connect('destroy', Gtk.main_quit)",
    "window.show_all()",
    "print('ready', flush=True)",
    "Gtk.main()",
  ].join("\n");
  // Debian's own Python, which has the GTK bindings; a python3 earlier on PATH may not.
  const child = spawn("/usr/bin/python3", ["-c", script], { stdio: ["ignore", "pipe", "inherit"] });
  const lines: string[] = [];
  let ready: () => void = () => undefined;
  const readyNow = new Promise<void>((resolve) => (ready = resolve));
  createInterface({ input: child.stdout }).on("line", (line) => {
    if (line === "ready") ready();
    else lines.push(line);
  });
  return {
    ready: readyNow,
    holds: (text: string) =>
      eventually(
        async () => lines.at(-1) ?? "",
        (shown) => shown === text,
        "the dictated text in the other program",
        20_000,
      ),
    stop: () => child.kill(),
  };
}
