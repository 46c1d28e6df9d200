// The windows' web processes in the real program: one per window, as shipped, where a process that
// ends takes only its own page down and that page loads again; and one for all three, which the
// test-only program can be asked for, where every page still has its own bridge and permissions and
// all three load again in one new process when it ends.
import { afterAll, describe, expect, it } from "vitest";
import { startProgram, type Program, type WindowLabel } from "./driver";
import { webProcesses } from "./processes";
import { DRIVER, HELPERS, WINDOWS, pageErrors, useScene } from "./scene";

let program: Program;

// What each window's bridge answers for a command only main may call: the host must still tell
// the pages of one process apart by their own content managers.
async function trayIconAnswers(): Promise<Record<WindowLabel, unknown>> {
  const call = `
    try {
      return { value: await window.__VELMORA_BRIDGE__.invoke("desktop_set_tray_icon",
        { rgba: new Array(16 * 16 * 4).fill(200), width: 16, height: 16 }) };
    } catch (error) {
      return { error };
    }`;
  const answers = {} as Record<WindowLabel, unknown>;
  for (const label of WINDOWS) answers[label] = await program.run(label, call);
  return answers;
}

const refused = { error: "Command desktop_set_tray_icon not allowed by ACL" };

async function pagesLoaded(labels: readonly WindowLabel[] = WINDOWS): Promise<void> {
  for (const label of labels)
    await program.waitFor(
      label,
      "return document.readyState === 'complete' && !window.__velmoraBeforeEnd;",
      "the page loaded",
    );
  if (labels.includes("main"))
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Iniciar sesión");`,
      "the kiosk's sign-in",
    );
}

// Marks every page, so a page that loads again shows by having lost its mark.
async function markPages(): Promise<void> {
  for (const label of WINDOWS) await program.run(label, "window.__velmoraBeforeEnd = true;");
}

async function markedPages(): Promise<WindowLabel[]> {
  const marked: WindowLabel[] = [];
  for (const label of WINDOWS)
    if (await program.run<boolean>(label, "return window.__velmoraBeforeEnd === true;"))
      marked.push(label);
  return marked;
}

const scene = useScene(() => program);

describe("one web process per window, as shipped", () => {
  afterAll(async () => {
    await program?.stop();
  });

  it("holds each page in a process of its own, each with its own bridge and permissions", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await pagesLoaded();
    expect(webProcesses(program.pid)).toHaveLength(3);
    expect(await trayIconAnswers()).toEqual({
      main: { value: null },
      island: refused,
      stage: refused,
    });
  });

  it("loads again only the page whose process ended, with its bridge and error collector back", async () => {
    await markPages();
    const before = webProcesses(program.pid);
    process.kill(before[before.length - 1], "SIGKILL");
    // The page that lost its process is the one that lost its mark once it has loaded again.
    const deadline = Date.now() + 30_000;
    let marked = await markedPages().catch(() => [...WINDOWS]);
    while (marked.length === WINDOWS.length && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 200));
      marked = await markedPages().catch(() => [...WINDOWS]);
    }
    const reloaded = WINDOWS.filter((label) => !marked.includes(label));
    expect(reloaded, "exactly one page loaded again").toHaveLength(1);
    await pagesLoaded(reloaded);
    const after = webProcesses(program.pid);
    expect(after).toHaveLength(3);
    expect(after).not.toContain(before[before.length - 1]);
    expect(await trayIconAnswers()).toEqual({
      main: { value: null },
      island: refused,
      stage: refused,
    });
    expect(await pageErrors(program)).toEqual([]);
  });
});

describe("one web process for all windows, on request", () => {
  it("holds the three pages, each with its own bridge and permissions", async () => {
    program = await startProgram(DRIVER, {
      ...scene.profile.environment(),
      VELMORA_REAL_WEB_PROCESSES: "shared",
    });
    await pagesLoaded();
    expect(webProcesses(program.pid)).toHaveLength(1);
    expect(await trayIconAnswers()).toEqual({
      main: { value: null },
      island: refused,
      stage: refused,
    });
  });

  it("loads every page again in one new process when it ends, with the bridges and the error collector back", async () => {
    await markPages();
    const [ending] = webProcesses(program.pid);
    process.kill(ending, "SIGKILL");
    await pagesLoaded();
    const after = webProcesses(program.pid);
    expect(after, "the pages share one new process").toHaveLength(1);
    expect(after).not.toContain(ending);
    expect(await markedPages()).toEqual([]);
    expect(await trayIconAnswers()).toEqual({
      main: { value: null },
      island: refused,
      stage: refused,
    });
    expect(await pageErrors(program)).toEqual([]);
  });
});
