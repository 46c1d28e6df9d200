// The v3 design in the real program, from a profile of its own: the design is chosen the way the
// product reads it, by "ui_v3" = "1" in the main page's local storage, before the first sign-in.
// The v3 kiosk comes first, with files handed to later starts on the command line.
import { execFile } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import { chatLine } from "../fakebox/routes/chat";
import { voiceControls } from "../fakebox/routes/voice";
import { startProgram, type Program } from "./driver";
import { typeWhereTheKeyboardIs } from "./page";
import {
  DRIVER,
  HELPERS,
  WINDOWS,
  eventually,
  pageErrors,
  useScene,
  watchStreamedAnswer,
} from "./scene";

let program: Program;

const scene = useScene(() => program);

/**
 * The orb's frames in one window for 5 s, as a line to print: the orb sets its canvas's transform
 * once for every frame it draws, and nothing else draws there.
 */
async function orbFrames(label: "main" | "island", canvas: string): Promise<string> {
  const intervals = await program.run<number[]>(
    label,
    `const times = [];
    const original = CanvasRenderingContext2D.prototype.setTransform;
    CanvasRenderingContext2D.prototype.setTransform = function (...args) {
      times.push(performance.now());
      return original.apply(this, args);
    };
    await new Promise((resolve) => setTimeout(resolve, 5000));
    CanvasRenderingContext2D.prototype.setTransform = original;
    return times.slice(1).map((at, i) => at - times[i]);`,
  );
  const sorted = [...intervals].sort((a, b) => a - b);
  const at = (share: number) =>
    sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
  const side = await program.run<number>(
    label,
    `return document.querySelector(${JSON.stringify(canvas)})?.clientWidth ?? 0;`,
  );
  return `(${side} px): ${sorted.length + 1} frames in 5 s, interval median ${at(0.5)?.toFixed(1)} ms, p95 ${at(0.95)?.toFixed(1)} ms`;
}

describe("the real program in the v3 design", () => {
  it("shows the v3 kiosk once the main page stores the design and loads again", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    for (const label of WINDOWS)
      await program.waitFor(label, "return document.readyState === 'complete';", "the page loaded");
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Herramientas rápidas");`,
      "the classic kiosk of a new profile",
    );
    // The reload waits for the answer to go out, so the script's own call is not cut.
    await program.run(
      "main",
      `localStorage.setItem("ui_v3", "1"); setTimeout(() => location.reload());`,
    );
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("p", "Espacio de") && !!byText("button", "Iniciar sesión");`,
      "the v3 kiosk",
    );
    expect(await pageErrors(program)).toEqual([]);
  });

  it("greets on the v3 kiosk by the time of day under the owner's space", async () => {
    const owner =
      scene.box.state.profiles.find((p) => p.role === "admin")?.name.split(" ")[0] ?? "";
    // The assistant's name comes with the box's answer a moment after the kiosk is drawn.
    const hello = `Hola, soy ${scene.box.state.agentName}.`;
    await program.waitFor(
      "main",
      `return document.body.innerText.includes(${JSON.stringify(hello)});`,
      "the assistant's name in the greeting",
    );
    const shown = await program.run<string>("main", `return document.body.innerText;`);
    expect(shown).toMatch(/Buenos días|Buenas tardes|Buenas noches/);
    expect(shown).toContain(`Espacio de ${owner}`);
    expect(shown).toContain(hello);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("prints the interval between the kiosk orb's frames", async () => {
    console.log(`v3 kiosk orb ${await orbFrames("main", "canvas")}`);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("refuses a program given with --file to a second start, and sends nothing", async () => {
    await program.stop();
    const exe = join(scene.profile.environment().HOME ?? "", "a.exe");
    writeFileSync(exe, "MZ");
    scene.box.clearLog();
    program = await startProgram(DRIVER, scene.profile.environment(), ["--file", exe]);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("span", "No puedo leer a.exe: aquí leo imágenes, PDF y archivos de texto");`,
      "the notice for a.exe",
    );
    expect(
      await program.run("main", `return !!document.querySelector('[aria-label="Adjuntos"]');`),
    ).toBe(false);
    expect(scene.box.requests("POST", "quick/chat/stream")).toEqual([]);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("attaches a text file given with --file and --action ask, and answers a typed question about it", async () => {
    await program.stop();
    const notes = join(scene.profile.environment().HOME ?? "", "notas.txt");
    writeFileSync(notes, "Comprar pan y leche.");
    scene.box.clearLog();
    program = await startProgram(DRIVER, scene.profile.environment(), [
      "--file",
      notes,
      "--action",
      "ask",
    ]);
    await program.waitFor(
      "main",
      `${HELPERS} const list = document.querySelector('[aria-label="Adjuntos"]');
      return !!list && list.textContent.includes("notas.txt") && list.textContent.includes("del clic derecho");`,
      "notas.txt attached from the file manager",
    );
    const words = ["Tu ", "lista ", "dice ", "pan ", "y ", "leche."];
    scene.box.script("POST", "quick/chat/stream", {
      chunks: [
        ...words.map((content) => chatLine({ type: "text", content })),
        chatLine({ type: "done" }),
      ],
      chunkDelayMs: 150,
    });
    // Typed, sent and watched in one script, so no step of the answer happens between two looks.
    const seen = await program.run<string[]>(
      "main",
      `${HELPERS}
      await new Promise((resolve) => {
        const ready = () => document.querySelector('form input[type="text"]') ? resolve() : setTimeout(ready, 50);
        ready();
      });
      type(document.querySelector('form input[type="text"]'), "¿Qué dice mi lista?");
      await new Promise((resolve) => setTimeout(resolve, 50));
      document.querySelector('button[aria-label="Enviar"]').click();
      const seen = [];
      return await new Promise((resolve) => {
        const look = () => {
          const status = document.querySelector('[role="status"][aria-live="polite"]');
          const text = status ? status.textContent.trim() : "";
          if (text && seen[seen.length - 1] !== text) seen.push(text);
          if (text.includes("leche.")) {
            observer.disconnect();
            resolve(seen);
          }
        };
        const observer = new MutationObserver(look);
        observer.observe(document.body, { subtree: true, childList: true, characterData: true });
        look();
      });`,
    );
    expect(seen.at(-1)).toContain("«¿Qué dice mi lista?»");
    expect(seen.at(-1)).toContain(words.join(""));
    const asked = await eventually(
      async () => scene.box.requests("POST", "quick/chat/stream"),
      (requests) => requests.length === 1,
      "the question with its file",
    );
    expect(asked[0].body).toMatchObject({
      files_context: "[ARCHIVO ADJUNTO: notas.txt]\nComprar pan y leche.",
    });
    expect(await pageErrors(program)).toEqual([]);
  });

  it("signs Ana in with her password in the v3 login and shows the v3 chat", async () => {
    await program.run("main", `${HELPERS} byText("button", "Iniciar sesión").click();`);
    await program.waitFor("main", `${HELPERS} return !!byText("h1, h2", "¿Quién eres?");`, "who");
    await program.waitFor("main", `${HELPERS} return !!byText("button", "Ana");`, "the profiles");
    await program.run("main", `${HELPERS} byText("button", "Ana").click();`);
    const clave = `document.querySelector("#v3-login-clave")`;
    await program.waitFor("main", `return !!${clave};`, "the v3 password");
    await program.run("main", `${HELPERS} type(${clave}, "admin123");`);
    await program.waitFor(
      "main",
      `${HELPERS} const b = byText('button[type="submit"]', "Entrar"); return !!b && !b.disabled;`,
      "Entrar",
    );
    await program.run("main", `${HELPERS} byText('button[type="submit"]', "Entrar").click();`);
    const assistant = `byText('[aria-label="Navegación"] button', "Asistente")`;
    await program.waitFor("main", `${HELPERS} return !!${assistant};`, "the v3 shell");
    await program.run("main", `${HELPERS} ${assistant}.click();`);
    await program.waitFor(
      "main",
      `return !!document.querySelector('[aria-label="Chat"] textarea[aria-label="Mensaje"]');`,
      "the v3 chat's input",
    );
    // The chat opened with its composer ready: typing needs no click first.
    expect(await typeWhereTheKeyboardIs(program, "Hola")).toBe("Hola");
    expect(scene.box.requests("POST", "auth/login/admin")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("shows the v3 home's date, silences the box and stops the nightly run from its dialog", async () => {
    const inicio = `byText('[aria-label="Navegación"] button', "Inicio")`;
    await program.run("main", `${HELPERS} ${inicio}.click();`);
    const date = await eventually(
      () => program.run("main", `return document.querySelector("main time")?.textContent ?? "";`),
      (text) => /^[A-ZÁÉÍÓÚ][a-záéíóú]+ \d{1,2} de [a-z]+$/.test(String(text)),
      "the home's date",
    );
    expect(String(date)).toContain(` ${new Date().getDate()} de `);

    await program.run("main", `${HELPERS} byText("button", "Silencio").click();`);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText('[role="dialog"] button', "30 minutos");`,
      "the silence choices",
    );
    await program.run("main", `${HELPERS} byText('[role="dialog"] button', "30 minutos").click();`);
    await eventually(
      async () => scene.box.requests("POST", "silent-mode").map((r) => r.body),
      (bodies) => bodies.length === 1,
      "the silence posted",
    );
    expect(scene.box.requests("POST", "silent-mode").map((r) => r.body)).toEqual([
      { duration: "30min" },
    ]);
    await program.waitFor(
      "main",
      `return /En silencio/.test(document.querySelector("header[data-drag-region]")?.textContent ?? "");`,
      "the title bar's silence notice",
    );

    scene.box.notify({ type: "nce.run_started", users_total: 1 });
    scene.box.notify({ type: "nce.step_started", current_step: 4 });
    await program.waitFor(
      "main",
      `return /Ahora: consolidando memorias\\./.test(document.querySelector('[role="dialog"]')?.textContent ?? "");`,
      "the REM dialog with its step",
    );
    await program.run(
      "main",
      `${HELPERS} byText('[role="dialog"] button', "Detener proceso").click();`,
    );
    await eventually(
      async () => scene.box.requests("POST", "nce/stop").length,
      (count) => count === 1,
      "the stop posted",
    );
    scene.box.notify({ type: "nce.finished", aborted: true });
    await program.waitFor(
      "main",
      `return !document.querySelector('[role="dialog"]');`,
      "the dialog gone with the run",
    );
    expect(await pageErrors(program)).toEqual([]);

    // The chat that follows starts from its own tab.
    voiceControls(scene.box).silence = "off";
    const assistant = `byText('[aria-label="Navegación"] button', "Asistente")`;
    await program.run("main", `${HELPERS} ${assistant}.click();`);
    await program.waitFor(
      "main",
      `return !!document.querySelector('[aria-label="Chat"] textarea[aria-label="Mensaje"]');`,
      "the v3 chat's input",
    );
  });

  it("streams the answer to a chat message word by word until it ends", async () => {
    const { full, seen } = await watchStreamedAnswer(program, scene.box, "¿Qué tal el día?");
    expect(seen.at(-1)).toContain(full);
    expect(
      seen.some((text) => text.includes("Una") && !text.includes(full)),
      `partial answers seen: ${JSON.stringify(seen)}`,
    ).toBe(true);
    expect(scene.box.requests("POST", "chat/stream")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("teaches a memory on the v3 memory tab, forgets it and brings it back", async () => {
    const memoria = `byText('[aria-label="Navegación"] button', "Memoria")`;
    await program.run("main", `${HELPERS} ${memoria}.click();`);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText('[role="tab"]', "Recuerdos");`,
      "the memory tabs",
    );
    await program.run("main", `${HELPERS} byText('[role="tab"]', "Recuerdos").click();`);
    const field = `document.querySelector('input[aria-label="Enséñame algo sobre ti"]')`;
    await program.waitFor("main", `return !!${field};`, "the memory field");
    await program.run("main", `${HELPERS} type(${field}, "mi perro se llama Chispa");`);
    await program.run("main", `${HELPERS} byText("button", "Recordar").click();`);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText('[role="status"] *', "Lo recordaré · lo guardé en Relaciones");`,
      "the memory taught",
    );
    await program.run(
      "main",
      `const item = [...document.querySelectorAll("li")].find((li) => li.textContent.includes("mi perro se llama Chispa"));
      [...item.querySelectorAll("button")].find((b) => b.textContent === "Olvidar").click();`,
    );
    // The notice waits for the one before it, whose undo keeps it up for 8 s.
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText('[role="status"] *', "Olvidé «mi perro se llama Chispa»");`,
      "the memory forgotten",
      40_000,
    );
    await program.run("main", `${HELPERS} byText('[role="status"] button', "Deshacer").click();`);
    const posts = await eventually(
      async () => scene.box.requests("POST", "memories/").map((r) => r.body),
      (bodies) => bodies.length === 2,
      "the memory posted again",
    );
    const taught = {
      fact: "mi perro se llama Chispa",
      category: "relationships",
      importance: "normal",
      source: "manual",
    };
    expect(posts).toEqual([taught, taught]);
    const writes = scene.box.log
      .filter((e) => e.method !== "GET" && e.path.includes("/memories/"))
      .map((e) => `${e.method} ${e.path.replace(/.*\/memories\//, "memories/")}`);
    expect(writes).toEqual([
      "POST memories/",
      expect.stringMatching(/^DELETE memories\/m-\d+$/),
      "POST memories/",
    ]);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("takes a photo dragged onto the island, then saves it to the cloud from the island's button", async () => {
    const photo = join(scene.profile.environment().HOME ?? "", "gato.png");
    // One pixel of PNG.
    writeFileSync(
      photo,
      Buffer.from(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
        "base64",
      ),
    );
    // The island writes down each text its pill shows, so a look after the drop still sees the drag.
    await program.run(
      "island",
      `window.__islaSeen = [];
      const note = () => {
        const text = document.querySelector("[data-isla-pill]")?.textContent ?? "";
        if (text && window.__islaSeen.at(-1) !== text) window.__islaSeen.push(text);
      };
      new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });`,
    );
    // The drag source of the host's own drag tests, from the left of the screen to the top centre
    // of the 1920 px screen, where the island's drop zone is.
    const source =
      process.env.VELMORA_DRAG_SOURCE ??
      fileURLToPath(
        new URL("../../build/tests/host/integration/velmora_drag_source", import.meta.url),
      );
    await promisify(execFile)(
      source,
      ["20", "500", "960", "40", "drop", pathToFileURL(photo).href],
      {
        env: scene.profile.environment(),
        timeout: 40_000,
      },
    );
    await program.waitFor(
      "island",
      `${HELPERS} return !!byText("button", "Guárdala en Mi Nube");`,
      "the island's question about the photo",
    );
    const seen = await program.run<string[]>("island", "return window.__islaSeen;");
    expect(seen.some((text) => text.includes("Suelta y pregúntame"))).toBe(true);
    expect(seen.at(-1)).toContain("¿Qué hago con ella?");

    scene.box.clearLog();
    await program.run("island", `${HELPERS} byText("button", "Guárdala en Mi Nube").click();`);
    await eventually(
      async () => scene.box.state.userFiles.get("gato.png")?.bytes?.length ?? 0,
      (size) => size > 0,
      "the photo in the cloud",
    );
    await program.waitFor(
      "island",
      `return (document.querySelector("[data-isla-pill]")?.textContent ?? "").includes("En Mi Nube");`,
      "the island's acknowledgement",
    );
    expect(scene.box.requests("POST", "user-files/upload")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("prints the interval between the island orb's frames while the pill listens", async () => {
    // Main's own window stands for the program's voice: the island hears it listening, main away.
    await program.run(
      "main",
      `const bridge = window.__VELMORA_BRIDGE__;
      await bridge.invoke("shell.event.emit", { event: "island:main-visible", payload: false });
      await bridge.invoke("shell.event.emit", { event: "island:state", payload: "listening" });`,
    );
    await program.waitFor(
      "island",
      `return document.querySelector("[data-isla-pill]")?.dataset.mode === "listen" && !!document.querySelector("[data-isla-pill] canvas");`,
      "the listening pill with its orb",
    );
    console.log(
      `v3 island orb ${await orbFrames("island", "[data-isla-pill] canvas")} while listening`,
    );
    await program.run(
      "main",
      `await window.__VELMORA_BRIDGE__.invoke("shell.event.emit", { event: "island:state", payload: "idle" });`,
    );
    expect(await pageErrors(program)).toEqual([]);
  });
});
