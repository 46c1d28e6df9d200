// Every screen of both designs as the X server shows them, under Xvfb with no window manager and
// no compositor: no window of the program, nor a dialog or tooltip it maps, may hold a solid black
// square larger than 20 × 20 px; no date on a screen is month first or on a 12-hour clock, under
// an English or C locale; and every character a screen shows has a glyph in a font the program
// ships. Inicio, Mis Archivos and Mi Hogar of each design go to docs/screenshots/.
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { FakeBox } from "../fakebox/server";
import { startProgram, type MappedWindow, type Program, type WindowLabel } from "./driver";
import { forgetSession } from "./keyring";
import { signInAna, signInAnaV3 } from "./page";
import { largestBlackSquare, nonSpanishDates, readPng, type Rect } from "./screens";
import {
  DRIVER,
  HELPERS,
  closeScene,
  eventually,
  freshProfile,
  openScene,
  pageErrors,
  type Profile,
} from "./scene";

const run = promisify(execFile);

let box: FakeBox;
let profile: Profile;
let program: Program | undefined;
let shots: string;

beforeAll(async () => {
  ({ box, profile } = await openScene());
  shots = mkdtempSync(join(tmpdir(), "velmora-tour-"));
});

afterAll(async () => {
  await closeScene({ box, profile }, program);
  if (process.env.VELMORA_TOUR_KEEP) console.log(`the tour's screenshots are in ${shots}`);
  else rmSync(shots, { recursive: true, force: true });
});

const MAX_BLACK_SIDE = 20;
// What a screen draws has settled by then: the box's data, the fonts, the entrance transitions.
const SETTLE_MS = 1_500;
// The screens kept in docs/screenshots/, by the navigation's name of them in either design.
const KEPT: Record<string, string> = {
  Inicio: "inicio",
  "Mis Archivos": "archivos",
  "Mi Nube": "archivos",
  "Mi Hogar": "hogar",
};
// Entries of the v3 navigation that open a palette or the voice over the screen instead.
const NOT_SCREENS = new Set(["Buscar en Mi Nube", "Hablar con Velmora"]);

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

interface Findings {
  black: string[];
  dates: string[];
  /** Each character shown, with the first screen that showed it. */
  shown: Map<string, string>;
}

// What a page paints black itself (the classic island's capsule is black by design), in the page's
// coordinates.
const PAINTED_BLACK = `return [...document.querySelectorAll("*")]
  .filter((e) => getComputedStyle(e).backgroundColor === "rgb(0, 0, 0)")
  .map((e) => e.getBoundingClientRect())
  .map((r) => ({ x: r.left, y: r.top, width: r.width, height: r.height }));`;

/** The page of one of the program's own windows, found by its title and kind. */
function pageOf(w: MappedWindow): WindowLabel | null {
  if (w.type !== "GtkWindow") return null;
  if (w.title === "Velmora Island") return "island";
  return w.title === "Velmora" && w.width > 600 ? "main" : null;
}

async function meantBlack(current: Program, w: MappedWindow, mainBlocked: boolean) {
  const page = pageOf(w);
  if (!page || (page === "main" && mainBlocked)) return [];
  const rects = await current.run<Rect[]>(page, PAINTED_BLACK);
  return rects.map((r) => ({ ...r, x: r.x + w.x, y: r.y + w.y }));
}

const describeWindow = (w: MappedWindow) =>
  `${w.type} «${w.title}» ${w.width}×${w.height}+${w.x}+${w.y}`;

// What main shows as text: the page's, and what its fields hold.
const SHOWN_TEXT = `const fields = [...document.querySelectorAll("input, textarea")];
  return [document.body.innerText, ...fields.map((e) => e.value + " " + (e.placeholder ?? ""))]
    .join("\\n");`;

/**
 * Screenshots the screen and notes what is wrong with it under `name`. A page held by its own
 * modal dialog runs no script until it is answered, so its text is not read then.
 */
async function look(
  current: Program,
  name: string,
  findings: Findings,
  page: "read" | "blocked" = "read",
): Promise<void> {
  const file = join(shots, `${name.replace(/[^a-z0-9]+/gi, "-")}.png`);
  const shot = await current.screen(file);
  const pixels = readPng(file);
  for (const window of shot.windows) {
    const meant = await meantBlack(current, window, page === "blocked");
    const square = largestBlackSquare(pixels, window, meant);
    if (square && square.side > MAX_BLACK_SIDE)
      findings.black.push(
        `${name}: ${describeWindow(window)} is black over ${square.side}×${square.side} ` +
          `at ${square.x},${square.y}`,
      );
  }
  if (page === "blocked") return;
  const text = await current.run<string>("main", SHOWN_TEXT);
  for (const date of nonSpanishDates(text)) findings.dates.push(`${name}: «${date}»`);
  for (const char of text) if (!findings.shown.has(char)) findings.shown.set(char, name);
}

const NAV_BUTTONS = `[...document.querySelectorAll('[aria-label="Navegación"] button')]`;
const entryName = `(b) => b.innerText.trim().split("\\n")[0]`;

async function openScreen(current: Program, entry: string): Promise<void> {
  await current.run(
    "main",
    `${NAV_BUTTONS}.find((b) => (${entryName})(b) === ${JSON.stringify(entry)})?.click();`,
  );
  await pause(SETTLE_MS);
}

/** Opens each screen of the navigation and looks at what it shows; keeps some as `kept`'s. */
async function tourNavigation(
  current: Program,
  design: string,
  findings: Findings,
  kept: string | null,
) {
  const entries = (
    await current.run<string[]>("main", `return ${NAV_BUTTONS}.map(${entryName});`)
  ).filter((entry) => entry.length > 1 && !NOT_SCREENS.has(entry));
  expect(entries.length, "the navigation's screens").toBeGreaterThan(3);
  for (const entry of entries) {
    await openScreen(current, entry);
    await look(current, `${design} ${entry}`, findings);
    if (kept && KEPT[entry]) {
      const path = join(process.cwd(), "docs", "screenshots", `${kept}-${KEPT[entry]}.png`);
      await current.screen(path, "main", 0.5);
    }
  }
}

async function mainFrame(current: Program): Promise<MappedWindow> {
  const shot = await current.screen(join(shots, "frame.png"));
  const main = shot.windows.find((w) => w.title === "Velmora" && w.type === "GtkWindow");
  if (!main) throw new Error(`no main window among ${shot.windows.map(describeWindow).join(", ")}`);
  return main;
}

// The first element with a title whose middle is its own (nothing drawn over it), below the top.
const TITLED = `${HELPERS}
  const middle = (n) => {
    const r = n.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  };
  const e = [...document.querySelectorAll("[title]")].find((n) => visible(n) && n.title.trim()
    && n.contains(document.elementFromPoint(...middle(n))) && middle(n)[1] > 120);
  if (!e) return null;
  const [x, y] = middle(e);
  return { x: Math.round(x), y: Math.round(y), title: e.title };`;

/** Points at an element with a `title` and looks at the tooltip the web view shows for it. */
async function tooltip(current: Program, design: string, findings: Findings) {
  const at = await current.run<{ x: number; y: number; title: string } | null>("main", TITLED);
  expect(at, "an element with a tooltip").not.toBeNull();
  if (!at) return;
  const frame = await mainFrame(current);
  const x = frame.x + at.x;
  const y = frame.y + at.y;
  await run("xdotool", ["mousemove", String(x - 3), String(y - 3)]);
  await run("xdotool", ["mousemove", String(x), String(y)]);
  await pause(1_500);
  await look(current, `${design} tooltip «${at.title}»`, findings);
  await run("xdotool", ["mousemove", "0", "0"]);
}

/** A page's own confirm(): drawn as a dialog over main, answered with the pointer. */
async function scriptDialog(current: Program, design: string, findings: Findings) {
  // While its dialog is open the page's web process waits for the answer, and the driver's own
  // answer to the script that opened it may be held behind it: that answer is awaited only once
  // the dialog is answered, or the tour would wait for a click it has not made yet.
  const asked = current
    .run(
      "main",
      `setTimeout(() => { window.__tourAnswer = confirm("¿Seguimos con la visita?"); });`,
    )
    .then(
      () => null,
      (error: unknown) => error,
    );
  const dialogOf = (shot: { windows: MappedWindow[] }) =>
    shot.windows.find((w) => w.type === "GtkMessageDialog");
  const shot = await eventually(
    () => current.screen(join(shots, "dialog.png")),
    (seen) => dialogOf(seen) !== undefined,
    "the confirmation's dialog",
    10_000,
  );
  const dialog = dialogOf(shot);
  if (!dialog) throw new Error("the confirmation's dialog went away");
  await pause(500);
  await look(current, `${design} confirm()`, findings, "blocked");
  // «Cancelar» is the left one of the two buttons along the dialog's bottom edge; the page answers
  // nothing while the dialog is open, so the answer is awaited from the page's side only after.
  const x = Math.round(dialog.x + dialog.width / 4);
  const y = dialog.y + dialog.height - 14;
  await run("xdotool", ["mousemove", String(x), String(y)]);
  await pause(300);
  await run("xdotool", ["click", "1"]);
  const failed = await asked;
  if (failed) throw failed;
  await current.waitFor("main", "return window.__tourAnswer === false;", "the answer «Cancelar»");
}

/**
 * With the pointer off main (the keyboard follows it on a screen without a window manager), main
 * is no longer in front and the island shows its capsule over main's top edge.
 */
async function withMainBehind(step: () => Promise<void>): Promise<void> {
  await run("xdotool", ["mousemove", "20", "1060"]);
  await pause(2_500);
  try {
    await step();
  } finally {
    await run("xdotool", ["mousemove", "960", "600"]);
    await pause(1_500);
  }
}

/**
 * Moves the pointer to (x, y) on the screen and waits until `label`'s page hears it move there: the
 * X server sends the motion only to the window that takes the pointer at that point.
 */
async function pointerReaches(
  current: Program,
  label: WindowLabel,
  frame: MappedWindow,
  x: number,
  y: number,
  what: string,
): Promise<void> {
  await current.run(
    label,
    `window.__tourPointer = null;
    if (!window.__tourListens) {
      window.__tourListens = true;
      addEventListener("mousemove", (e) => (window.__tourPointer = [e.clientX, e.clientY]), true);
    }`,
  );
  await run("xdotool", ["mousemove", String(x), String(y)]);
  await current.waitFor(
    label,
    `const at = window.__tourPointer;
    return !!at && Math.abs(at[0] - ${x - frame.x}) <= 2 && Math.abs(at[1] - ${y - frame.y}) <= 2;`,
    what,
    5_000,
  );
}

/**
 * A notice on the island's capsule over main takes the pointer, and the island's frame around it,
 * where its page draws nothing, leaves the pointer to main under it. Moves the pointer onto main
 * last.
 */
async function islandTakesOnlyItsCapsule(current: Program): Promise<void> {
  await current.run(
    "main",
    `await window.__VELMORA_BRIDGE__.invoke("shell.event.emit", {
      event: "island:notify",
      payload: { title: "Velmora", body: "Aviso de la visita" },
    });`,
  );
  const CAPSULE = `document.querySelector("[data-island-capsule], [data-isla-pill]")`;
  await current.waitFor(
    "island",
    `return (${CAPSULE}?.textContent ?? "").includes("Aviso de la visita");`,
    "the notice on the island",
  );
  const { windows } = await current.screen(join(shots, "frame.png"));
  const island = windows.find((w) => pageOf(w) === "island");
  const main = windows.find((w) => pageOf(w) === "main");
  expect(island && main, "the island and main").toBeTruthy();
  if (!island || !main) return;
  const capsule = await current.run<Rect>(
    "island",
    `const r = ${CAPSULE}.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };`,
  );
  const middle = island.x + Math.round(capsule.x + capsule.width / 2);
  const onCapsule = island.y + Math.round(capsule.y + capsule.height / 2);
  // At the frame's bottom edge, below the capsule, the island draws nothing and main is under it.
  const below = island.y + island.height - 10;
  const where = `capsule ${JSON.stringify(capsule)} in ${describeWindow(island)}, main ${describeWindow(main)}`;
  expect(below, `the frame's bottom below the capsule: ${where}`).toBeGreaterThan(
    island.y + capsule.y + capsule.height,
  );
  expect(below, `main under the frame's bottom: ${where}`).toBeGreaterThan(main.y);
  await pointerReaches(current, "island", island, middle, onCapsule, `the capsule: ${where}`);
  await pointerReaches(current, "main", main, middle, below, `main below the capsule: ${where}`);
}

/** What the font check says of the characters shown; empty when each has a shipped glyph. */
async function glyphsLacking(findings: Findings): Promise<string> {
  const file = join(shots, "shown.txt");
  const lines = [...findings.shown].map(([char, screen]) => `${char}\t${screen}`);
  writeFileSync(file, lines.join("\n"));
  return run("scripts/build-symbol-fonts.py", ["--check-shown", file]).then(
    () => "",
    (failed: { stderr?: string }) => failed.stderr ?? String(failed),
  );
}

async function signInV3(current: Program): Promise<void> {
  await signInAnaV3(current);
  await current.waitFor("main", `return !!${NAV_BUTTONS}.length;`, "the v3 shell");
}

type Screen = "plain" | "composited";

/** One design's tour from a new user's first start: no stored design, session or storage. */
async function tour(design: string, lang: string, screen: Screen): Promise<void> {
  const findings: Findings = { black: [], dates: [], shown: new Map() };
  await program?.stop();
  profile.remove();
  profile = freshProfile();
  await forgetSession();
  // As a user starts it: the suite's own switch off the GPU path is not the program's.
  const environment: NodeJS.ProcessEnv = {
    ...profile.environment(),
    LANG: lang,
    LC_ALL: lang,
    LANGUAGE: "",
  };
  delete environment.WEBKIT_DISABLE_COMPOSITING_MODE;
  program = await startProgram(DRIVER, environment);
  const current = program;
  const name = screen === "plain" ? design : `${design} composited`;
  const signIn = `${HELPERS} return !!byText("button", "Iniciar sesión");`;
  await current.waitFor("main", signIn, "the kiosk");
  if (design === "v3") {
    await current.run(
      "main",
      `localStorage.setItem("ui_v3", "1"); setTimeout(() => location.reload());`,
    );
    await current.waitFor(
      "main",
      `${HELPERS} return !!byText("p", "Espacio de") && !!byText("button", "Iniciar sesión");`,
      "the v3 kiosk",
    );
  }
  await pause(SETTLE_MS);
  await look(current, `${name} kiosk`, findings);
  await withMainBehind(async () => {
    await look(current, `${name} kiosk, main behind`, findings);
    await islandTakesOnlyItsCapsule(current);
  });

  if (design === "classic") await signInAna(current);
  else await signInV3(current);
  await pause(SETTLE_MS);
  await look(current, `${name} signed in`, findings);
  await tourNavigation(current, name, findings, screen === "plain" ? design : null);
  // Inicio holds an element with a tooltip in either design; the last screen may hold none.
  await openScreen(current, "Inicio");
  await tooltip(current, name, findings);
  await scriptDialog(current, name, findings);

  expect(findings.black).toEqual([]);
  expect(findings.dates).toEqual([]);
  expect(await glyphsLacking(findings)).toBe("");
  expect(await pageErrors(current)).toEqual([]);
}

const DESIGNS = [
  { design: "classic", lang: "C" },
  { design: "v3", lang: "en_US.UTF-8" },
];
const TITLE =
  "draws the $design design under LANG=$lang with no black box, Spanish dates and every glyph";

describe("every screen in the real program without a compositor", () => {
  it.each(DESIGNS)(TITLE, ({ design, lang }) => tour(design, lang, "plain"));
});

// Debian's xcompmgr owns the screen's compositing selection, so the toolkit blends see-through
// windows: the island shows its whole frame, blended, while its page draws anything.
describe.runIf(existsSync("/usr/bin/xcompmgr"))("every screen under a compositing manager", () => {
  let compositor: ChildProcess | undefined;
  beforeAll(async () => {
    compositor = spawn("/usr/bin/xcompmgr", [], { stdio: "ignore" });
    await pause(1_000);
  });
  afterAll(() => void compositor?.kill());

  it.each(DESIGNS)(TITLE, ({ design, lang }) => tour(design, lang, "composited"));
});
