// The first run in the real program walked with real input, as a user does it: the X server's own
// pointer and keyboard (xdotool), in the v3 design, through «¿Cómo te llamas?» to the signed-in
// app, its glow fading out on a screen without a compositor; and the first run going on at the step
// it had reached when main's web process is lost.
import { execFile } from "node:child_process";
import { rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import { freshScene, onboardingControls } from "../fakebox/routes/onboarding";
import { startProgram, type Program } from "./driver";
import { webProcesses } from "./processes";
import { readPng } from "./screens";
import { DRIVER, HELPERS, eventually, freshProfile, pageErrors, useScene } from "./scene";

const run = promisify(execFile);
const xdotool = (args: string[]) => run("xdotool", args);

let program: Program;

const scene = useScene(() => program);

const PASSWORD = "Marcador#2026";
const ritual = `document.querySelector('[aria-label="Primer arranque"]')`;
const form = (step: string) => `document.querySelector('section[aria-label="Paso ${step}"]')`;
const phase = () => program.run<string | null>("main", `return ${ritual}?.dataset.phase ?? null;`);

// What the program logged last goes with a failure: a page that loads again, or a web process that
// ends, shows there and nowhere on the page.
const withLog = (message: string) =>
  new Error(`${message}\n--- the program's log ---\n${program.log()}`);

interface Offset {
  left: number;
  top: number;
}

/**
 * Where on the screen the first element the expression finds is: its middle, or the point `from`
 * its top left corner.
 */
async function onScreen(element: string, from?: Offset): Promise<{ x: number; y: number }> {
  const inPage = await program.run<{ x: number; y: number } | null>(
    "main",
    `${HELPERS} const e = ${element}; if (!e) return null; e.scrollIntoView({ block: "center" });
     const r = e.getBoundingClientRect(); const from = ${JSON.stringify(from ?? null)};
     return from ? { x: Math.round(r.left + from.left), y: Math.round(r.top + from.top) }
       : { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
  );
  if (!inPage) throw withLog(`nothing on screen for ${element}`);
  const shot = await program.screen("/dev/null");
  const main = shot.windows.find((w) => w.title === "Velmora" && w.type === "GtkWindow");
  if (!main) throw new Error("no main window on screen");
  return { x: main.x + inPage.x, y: main.y + inPage.y };
}

/** A click of the X server's pointer, moved there first as a hand does. */
async function click(element: string, from?: Offset): Promise<void> {
  const { x, y } = await onScreen(element, from);
  await xdotool(["mousemove", String(x - 4), String(y - 2)]);
  await xdotool(["mousemove", String(x), String(y), "click", "1"]);
}

// A tap on the dark screen that skips the line being spoken lands at its left edge, below the word
// mark: a tap in its middle may land on the form that shows in between and answer it.
const tapAway = () => click(ritual, { left: 8, top: 200 });

const typeKeys = (text: string) => xdotool(["type", "--delay", "60", text]);

/**
 * Taps each spoken line away (with the pointer) until the step's form is there; a failure says
 * where the first run stood instead.
 */
async function reach(step: string): Promise<void> {
  await eventually(
    async () => {
      const at = await program.run<{ shown: boolean; phase?: string; step?: string }>(
        "main",
        `const r = ${ritual}; return { shown: !!${form(step)}, phase: r?.dataset.phase, step: r?.dataset.step };`,
      );
      if (!at.shown) await tapAway();
      return at;
    },
    (at) => at.shown,
    `the form of ${step}`,
    45_000,
  ).catch((error: unknown) => {
    throw withLog(error instanceof Error ? error.message : String(error));
  });
}

const button = (step: string, text: string) =>
  `byText('section[aria-label="Paso ${step}"] button', ${JSON.stringify(text)})`;

async function startV3FirstRun(): Promise<void> {
  scene.profile.remove();
  scene.profile = freshProfile();
  freshScene(scene.box);
  // As a user starts it: the suite's own switch off the GPU path is not the program's.
  const environment = scene.profile.environment();
  delete environment.WEBKIT_DISABLE_COMPOSITING_MODE;
  program = await startProgram(DRIVER, environment);
  await program.waitFor("main", `return !!${ritual};`, "the first run");
  await program.run(
    "main",
    `localStorage.setItem("ui_v3", "1"); setTimeout(() => location.reload());`,
  );
  await program.waitFor("main", `return !!${ritual} && document.readyState === "complete";`, "v3");
  await program.waitFor(
    "main",
    `${HELPERS} return !!byText("p", "Toca para comenzar");`,
    "the hint",
  );
  await tapAway();
  await eventually(phase, (p) => p === "COVENANT", "the greeting's end", 60_000);
}

// The first run's own background, #050608.
const DARK = [5, 6, 8];

/**
 * How far from the dark screen's colour the glow under the orb is drawn, on its middle line: well
 * inside it, and 3 px inside either end of its box (where a blur cut to the box shows an edge).
 */
async function glowApart(): Promise<{ inside: number; ends: number[] }> {
  const area = await program.run<{ left: number; width: number; middle: number }>(
    "main",
    `const r = ${ritual}.querySelector(":scope > div[aria-hidden]").getBoundingClientRect();
     return { left: r.left, width: r.width, middle: r.top + r.height / 2 };`,
  );
  const file = join(tmpdir(), `velmora-glow-${process.pid}.png`);
  await program.screen(file, "main");
  const shot = readPng(file);
  rmSync(file, { force: true });
  const apart = (x: number) => {
    const at = (Math.round(area.middle) * shot.width + Math.round(x)) * 3;
    return Math.max(...DARK.map((c, i) => Math.abs((shot.rgb[at + i] ?? 0) - c)));
  };
  return {
    inside: apart(area.left + area.width * 0.15),
    ends: [apart(area.left + 3), apart(area.left + area.width - 4)],
  };
}

/** From the dark screen through «¿Cómo te llamas?», typed and confirmed with the pointer. */
const ritualStarts = async () =>
  (
    await program.run<string>("main", `return localStorage.getItem("onb_telemetry.v1") ?? "";`)
  ).split("ritual_start").length - 1;

async function throughTheName(): Promise<void> {
  await reach("USE_CASE");
  const starts = await ritualStarts();
  await click(button("USE_CASE", "Uso personal"));
  await reach("OWNER");
  await click(`document.querySelector('[aria-label="Tu nombre"]')`);
  await typeKeys("Marta");
  await program.waitFor(
    "main",
    `return document.querySelector('[aria-label="Tu nombre"]')?.value === "Marta";`,
    "the name typed",
  );
  // A document that loads again loses this mark.
  await program.run("main", `window.__firstRunMark = true;`);
  await click(button("OWNER", "Continuar"));
  await reach("GENDER");
  expect(await program.run("main", `return window.__firstRunMark === true;`)).toBe(true);
  // Drawn anew without a load (the app's loading screen in between), the first run would begin
  // again; it does not.
  expect(await ritualStarts()).toBe(starts);
}

describe("the v3 first run with real input", () => {
  it("goes past «¿Cómo te llamas?» to the signed-in app", async () => {
    await startV3FirstRun();
    await reach("USE_CASE");
    // Drawn without a compositor, the glow still fades out before its box ends.
    const glow = await glowApart();
    expect(glow.inside).toBeGreaterThan(3);
    expect(glow.ends.map((apart) => apart <= 2)).toEqual([true, true]);
    await throughTheName();
    await click(button("GENDER", "En femenino"));
    await reach("IDENTITY");
    await click(button("IDENTITY", "Ahora no"));
    for (const step of ["VOICE", "THEME"]) {
      await reach(step);
      await click(button(step, "Continuar"));
    }
    await reach("AGENT_NAME");
    await click(`document.querySelector('[aria-label="Nombre del asistente"]')`);
    await typeKeys("Nova");
    await click(button("AGENT_NAME", "Continuar"));
    await reach("PERSONALITY");
    await click(button("PERSONALITY", "Continuar"));
    await reach("PASSWORD");
    // Typed only once the field holds the keyboard, and read back before the next: keys sent while
    // the pointer's focus is still on its way land in the field before, and the two no longer match.
    for (const field of ["Clave", "Repite la clave"]) {
      const input = `document.querySelector('[aria-label="${field}"]')`;
      await click(input);
      await program.waitFor(
        "main",
        `return document.activeElement === ${input};`,
        `${field} focused`,
      );
      await typeKeys(PASSWORD);
      await program.waitFor(
        "main",
        `return ${input}?.value === ${JSON.stringify(PASSWORD)};`,
        `${field} typed`,
      );
    }
    await click(button("PASSWORD", "Continuar"));
    await eventually(
      async () => {
        const swipe = `document.querySelector('[aria-label="Desliza para despertar"]')`;
        if (!(await program.run<boolean>("main", `return !!${swipe};`))) {
          await tapAway().catch(() => undefined);
          return false;
        }
        await click(swipe);
        await xdotool(["key", "Return"]);
        return true;
      },
      (confirmed) => confirmed,
      "the swipe",
      60_000,
    );
    await program.waitFor("main", `return !${ritual};`, "the app after the ritual", 45_000);
    expect(onboardingControls(scene.box).registrations).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });
});

describe("a first run whose web process is lost", () => {
  it("goes on at the step it had reached, its answers kept and no password stored", async () => {
    await startV3FirstRun();
    await throughTheName();
    // Every page's process ends, main's among them: which one is main's cannot be told from outside
    // for sure, and the island and the stage load again on their own.
    for (const pid of webProcesses(program.pid)) process.kill(pid, "SIGKILL");
    await program.waitFor(
      "main",
      `return document.readyState === "complete" && !window.__firstRunMark && !!${ritual};`,
      "main loaded again",
    );
    await reach("GENDER");
    const kept = await program.run<string>(
      "main",
      `return JSON.stringify({ ...sessionStorage }) + JSON.stringify({ ...localStorage });`,
    );
    expect(kept).toContain("Marta");
    expect(kept).not.toContain(PASSWORD);
    expect(await pageErrors(program)).toEqual([]);
  });
});
