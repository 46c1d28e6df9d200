// The classic kiosk front page in the real program, from a new profile: its greeting, the quick
// tools against the box with the kiosk token, and a PDF handed to the program on its command line.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { startProgram, type Program } from "./driver";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program | undefined;

const scene = useScene(() => program);

const kioskToken = (running: Program) =>
  running.run<string | null>("main", `return sessionStorage.getItem("_kt");`);

describe("the classic kiosk page in the real program", () => {
  it("opens a new profile on the kiosk page with its greeting", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Herramientas rápidas");`,
      "the kiosk page",
    );
    const heading = await program.run<string>(
      "main",
      `return document.querySelector("h1")?.textContent ?? "";`,
    );
    expect(heading).toBe(`Hola, soy ${scene.box.state.agentName}`);
    const greeting = await program.run<string>("main", `return document.body.innerText;`);
    expect(greeting).toMatch(/BUENOS DÍAS|BUENAS TARDES|BUENAS NOCHES/);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("runs the demo scene and switches the demo light with the kiosk token", async () => {
    const running = program as Program;
    await running.run("main", `${HELPERS} byText("button", "Herramientas rápidas").click();`);
    await running.waitFor("main", `${HELPERS} return !!byText("button", "Noche");`, "the scenes");
    await running.run("main", `${HELPERS} byText("button", "Noche").click();`);
    await running.waitFor(
      "main",
      `${HELPERS} return !!byText("p", "Escena Noche lista");`,
      "the scene's summary",
    );
    const token = await kioskToken(running);
    expect(token).toBeTruthy();
    const runs = scene.box.requests("POST", "quick/scene/sc-noche/run");
    expect(runs.map((request) => request.headers.authorization)).toEqual([`Bearer ${token}`]);

    await running.run("main", `${HELPERS} byText("button", "Lámpara del cuarto").click();`);
    const switched = await eventually(
      async () => scene.box.requests("POST", "quick/iot/control"),
      (requests) => requests.length === 1,
      "the light's switch",
    );
    expect(switched[0].body).toEqual({ device_id: "luz-cuarto", action: "on" });
    expect(switched[0].headers.authorization).toBe(`Bearer ${token}`);
    await running.waitFor(
      "main",
      `${HELPERS} const b = byText("button", "Lámpara del cuarto"); return !!b && b.getAttribute("aria-pressed") === "true";`,
      "the light shown on",
    );
    expect(await pageErrors(running)).toEqual([]);
  });

  it("reads a PDF given with --file and --action summarize through the bridge and asks for its summary", async () => {
    await program?.stop();
    const pdf = join(scene.profile.environment().HOME ?? "", "informe.pdf");
    const content = "%PDF-1.4\n% un informe breve\n";
    writeFileSync(pdf, content);
    scene.box.clearLog();
    program = await startProgram(DRIVER, scene.profile.environment(), [
      "--file",
      pdf,
      "--action",
      "summarize",
    ]);
    const extracted = await eventually(
      async () => scene.box.requests("POST", "quick/extract-pdf"),
      (requests) => requests.length === 1,
      "the PDF's text asked of the box",
    );
    expect(extracted[0].body).toEqual({
      base64: Buffer.from(content).toString("base64"),
      name: "informe.pdf",
    });
    const asked = await eventually(
      async () => scene.box.requests("POST", "quick/chat/stream"),
      (requests) => requests.length === 1,
      "the summary asked of the box",
    );
    expect(asked[0].body).toMatchObject({ message: "Resúmelo" });
    // No notice: the file was read whole and went to the page's engine.
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Herramientas rápidas");`,
      "the kiosk page",
    );
    expect(
      await program.run(
        "main",
        `return document.querySelector('[role="alert"]')?.textContent ?? null;`,
      ),
    ).toBeNull();
    expect(await pageErrors(program)).toEqual([]);
  });
});
