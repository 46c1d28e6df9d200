// Figures of the real program, printed as one table and never held against a time (the machines are
// shared and noisy): how soon after its start the chat takes a message and shows the first word of
// an answer, how much memory the program and the web engine's helpers hold with the three windows
// open, and how evenly the island and main itself draw while main streams a long answer, in the
// classic and the v3 design. Each with one web process per window, as shipped, and with the
// windows' pages in one web process for all; beside them a bare WebKitGTK program
// (tests/host/bench/bare_webkit_main.cpp) showing the same three pages.
import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { chatLine } from "../fakebox/routes/chat";
import { startProgram, type Program, type WindowLabel } from "./driver";
import { chatUsableAt, sendAndWatch, signInAna } from "./page";
import { describeMemory, memoryOf, totalMiB, webProcesses, type ProcessMemory } from "./processes";
import { DRIVER, HELPERS, WINDOWS, useScene } from "./scene";

// Built beside the driver, and the bundle the driver embeds.
const BARE = join(dirname(DRIVER), "velmora_bare_webkit");
const DIST = fileURLToPath(new URL("../../dist", import.meta.url));

// The long answer: paced like a model's output, with paragraphs for the page to lay out.
const LONG_WORDS = 180;
const LONG_PACE_MS = 15;
const IDLE_FRAMES_MS = 1_500;

type Sharing = "one web process" | "one per window";

interface FrameTimes {
  median: number;
  p95: number;
  longest: number;
  frames: number;
}

interface ProgramFigures {
  loadedMs: number;
  usableMs: number;
  firstWordMs: number;
  sendToFirstWordMs: number;
  memory: ProcessMemory[];
  webProcesses: number;
  idle: FrameTimes;
  streaming: StreamingFrames;
}

/** How evenly the island and main draw while main streams the long answer. */
interface StreamingFrames {
  island: FrameTimes;
  main: FrameTimes;
}

interface BareFigures {
  readyMs: number;
  memory: ProcessMemory[];
  webProcesses: number;
}

function environment(sharing: Sharing): NodeJS.ProcessEnv {
  return {
    ...scene.profile.environment(),
    VELMORA_REAL_WEB_PROCESSES: sharing === "one web process" ? "shared" : "",
  };
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function frameTimes(intervals: number[]): FrameTimes {
  const sorted = [...intervals].sort((a, b) => a - b);
  const at = (fraction: number) =>
    sorted.length === 0
      ? NaN
      : sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
  return { median: at(0.5), p95: at(0.95), longest: sorted.at(-1) ?? NaN, frames: sorted.length };
}

// The intervals between a window's animation frames over `ms`, from its page's own clock.
function windowFrames(program: Program, label: WindowLabel, ms: number): Promise<number[]> {
  return program.run<number[]>(
    label,
    `const intervals = [];
    let last = 0;
    return await new Promise((resolve) => {
      const end = performance.now() + ${ms};
      const frame = (now) => {
        if (last) intervals.push(now - last);
        last = now;
        if (now < end) requestAnimationFrame(frame);
        else resolve(intervals);
      };
      requestAnimationFrame(frame);
    });`,
  );
}

async function measureProgram(sharing: Sharing): Promise<ProgramFigures> {
  const startedAt = Date.now();
  const program = await startProgram(DRIVER, environment(sharing));
  try {
    const usableAt = await chatUsableAt(program);
    // Read back from each page's own navigation timing. The driver loads every page a second time
    // at its start (its error collector goes in first), which the bare program does not.
    const loadedAt = Math.max(
      ...(await Promise.all(
        WINDOWS.map((label) =>
          program.run<number>(
            label,
            `const [entry] = performance.getEntriesByType("navigation");
            return performance.timeOrigin + entry.loadEventEnd;`,
          ),
        ),
      )),
    );
    scriptShortAnswer();
    const short = await sendAndWatch(program, "Hola", "Una", "breve.");
    // What the pages hold once they have settled after the answer, not while they still lay it out.
    await sleep(1_000);
    const memory = memoryOf(program.pid);
    const idle = await windowFrames(program, "island", IDLE_FRAMES_MS);
    const streaming = await streamLongAnswer(program);
    return {
      loadedMs: loadedAt - startedAt,
      usableMs: usableAt - startedAt,
      firstWordMs: short.firstAt - startedAt,
      sendToFirstWordMs: short.firstAt - short.sentAt,
      memory,
      webProcesses: webProcesses(program.pid).length,
      idle: frameTimes(idle),
      streaming,
    };
  } finally {
    await program.stop();
  }
}

const SHORT_ANSWER = ["Una ", "respuesta ", "breve."];

function scriptShortAnswer() {
  scene.box.script("POST", "chat/stream", {
    chunks: SHORT_ANSWER.map((content) => chatLine({ type: "text", content })),
    chunkDelayMs: 20,
  });
}

// Main streams the long answer while the island and main time their own frames.
async function streamLongAnswer(program: Program): Promise<StreamingFrames> {
  const long = Array.from({ length: LONG_WORDS }, (_, i) =>
    i === LONG_WORDS - 1 ? "final." : `palabra${i}${i % 15 === 14 ? ".\n\n" : " "}`,
  );
  scene.box.script("POST", "chat/stream", {
    chunks: long.map((content) => chatLine({ type: "text", content })),
    chunkDelayMs: LONG_PACE_MS,
  });
  const [island, main] = await Promise.all([
    windowFrames(program, "island", LONG_WORDS * LONG_PACE_MS),
    windowFrames(program, "main", LONG_WORDS * LONG_PACE_MS),
    sendAndWatch(program, "Cuéntame algo largo", "palabra0", "final."),
  ]);
  return { island: frameTimes(island), main: frameTimes(main) };
}

/**
 * The same long answer in the v3 design: the session a classic start restored, the design chosen
 * in main's storage and the page loaded again, the chat opened from the v3 navigation and one short
 * answer first, as in the classic start.
 */
async function measureV3Streaming(sharing: Sharing): Promise<StreamingFrames> {
  const program = await startProgram(DRIVER, environment(sharing));
  try {
    const assistant = `byText('[aria-label="Navegación"] button', "Asistente")`;
    // The session a v3 start left may not be restored; then Ana signs in again in the classic.
    const shell = `byText("button", "Asistente IA")`;
    await program.waitFor(
      "main",
      `${HELPERS} return !!${shell} || !!byText("button", "Iniciar sesión");`,
      "the classic shell or its kiosk",
    );
    if (!(await program.run<boolean>("main", `${HELPERS} return !!${shell};`))) {
      await signInAna(program);
    }
    // The reload waits for the answer to go out, so the script's own call is not cut.
    await program.run(
      "main",
      `localStorage.setItem("ui_v3", "1"); setTimeout(() => location.reload());`,
    );
    await program.waitFor(
      "main",
      `${HELPERS} return !!document.querySelector('[aria-label="Navegación"]') && !!${assistant};`,
      "the v3 shell",
    );
    await program.run("main", `${HELPERS} ${assistant}.click();`);
    await program.waitFor(
      "main",
      `return !!document.querySelector('[aria-label="Chat"] textarea[aria-label="Mensaje"]');`,
      "the v3 chat's input",
    );
    scriptShortAnswer();
    await sendAndWatch(program, "Hola", "Una", "breve.");
    await sleep(1_000);
    return await streamLongAnswer(program);
  } finally {
    // The next measured start goes through the classic design again.
    await program.run("main", `localStorage.removeItem("ui_v3");`).catch(() => undefined);
    await program.stop();
  }
}

async function measureBare(sharing: Sharing): Promise<BareFigures> {
  const startedAt = Date.now();
  const child = spawn(BARE, sharing === "one web process" ? [DIST, "one-process"] : [DIST], {
    env: environment(sharing),
    stdio: "pipe",
    detached: true,
  });
  let stderr = "";
  child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  const ended = new Promise<void>((resolve) => child.on("exit", () => resolve()));
  try {
    await new Promise<void>((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`the bare program: not ready\n${stderr}`)),
        30_000,
      );
      createInterface({ input: child.stdout }).on("line", (line) => {
        if (line !== "ready") return;
        clearTimeout(timer);
        resolve();
      });
      child.on("exit", (code) =>
        reject(new Error(`the bare program ended (code ${code})\n${stderr}`)),
      );
    });
    const readyMs = Date.now() - startedAt;
    await sleep(1_000);
    const pid = child.pid ?? 0;
    return { readyMs, memory: memoryOf(pid), webProcesses: webProcesses(pid).length };
  } finally {
    child.stdin.end();
    const timer = setTimeout(() => child.kill("SIGKILL"), 10_000);
    await ended;
    clearTimeout(timer);
  }
}

const ms = (value: number) => `${Math.round(value)} ms`;
const mib = (memory: ProcessMemory[]) =>
  `${Math.round(totalMiB(memory))} MiB (private dirty ${Math.round(totalMiB(memory, "dirtyKiB"))} MiB)`;
const frames = (times: FrameTimes) =>
  `${times.median.toFixed(1)} / ${times.p95.toFixed(1)} / ${times.longest.toFixed(1)} ms (${times.frames})`;

const ratio = (a: ProcessMemory[], b: ProcessMemory[], kind: "pssKiB" | "dirtyKiB") =>
  (totalMiB(a, kind) / totalMiB(b, kind)).toFixed(2);

function table(
  program: Record<Sharing, ProgramFigures>,
  v3: Record<Sharing, StreamingFrames>,
  bare: Record<Sharing, BareFigures>,
): string {
  const shared = program["one web process"];
  const separate = program["one per window"];
  const bareShared = bare["one web process"];
  const bareSeparate = bare["one per window"];
  const rows: [string, string, string][] = [
    ["", "one web process", "one per window (shipped)"],
    ["program: start to three pages loaded", ms(shared.loadedMs), ms(separate.loadedMs)],
    ["program: start to chat usable", ms(shared.usableMs), ms(separate.usableMs)],
    ["program: start to first word", ms(shared.firstWordMs), ms(separate.firstWordMs)],
    ["program: send to first word", ms(shared.sendToFirstWordMs), ms(separate.sendToFirstWordMs)],
    ["program: web processes", String(shared.webProcesses), String(separate.webProcesses)],
    ["program: PSS, three windows", mib(shared.memory), mib(separate.memory)],
    ["  PSS by process (MiB)", describeMemory(shared.memory), describeMemory(separate.memory)],
    ["island frames, idle: median/p95/max", frames(shared.idle), frames(separate.idle)],
    [
      "island frames, main streaming",
      frames(shared.streaming.island),
      frames(separate.streaming.island),
    ],
    ["main frames, main streaming", frames(shared.streaming.main), frames(separate.streaming.main)],
    [
      "v3: island frames, main streaming",
      frames(v3["one web process"].island),
      frames(v3["one per window"].island),
    ],
    [
      "v3: main frames, main streaming",
      frames(v3["one web process"].main),
      frames(v3["one per window"].main),
    ],
    ["bare WebKitGTK: start to loaded", ms(bareShared.readyMs), ms(bareSeparate.readyMs)],
    [
      "bare WebKitGTK: web processes",
      String(bareShared.webProcesses),
      String(bareSeparate.webProcesses),
    ],
    ["bare WebKitGTK: PSS, three views", mib(bareShared.memory), mib(bareSeparate.memory)],
    [
      "  PSS by process (MiB)",
      describeMemory(bareShared.memory),
      describeMemory(bareSeparate.memory),
    ],
  ];
  const widths = [0, 1, 2].map((column) => Math.max(...rows.map((row) => row[column].length)));
  const line = (row: [string, string, string]) =>
    row.map((cell, i) => cell.padEnd(widths[i])).join(" | ");
  return [
    "Figures of the real program. Memory: PSS from /proc/<pid>/smaps_rollup summed over the process and all",
    "below it (private dirty: their Private_Dirty, the heaps, which other processes on the machine do not move).",
    ...rows.map(line),
    `one web process / one per window, PSS: ${ratio(shared.memory, separate.memory, "pssKiB")}, private dirty: ${ratio(shared.memory, separate.memory, "dirtyKiB")}`,
  ].join("\n");
}

const scene = useScene();

describe("figures", () => {
  it("prints the start, memory and frame times with one web process and with one per window", async () => {
    // Signed in once, so that every measured start restores the session as a user's does.
    const first = await startProgram(DRIVER, environment("one web process"));
    try {
      await signInAna(first);
    } finally {
      await first.stop();
    }
    const program = {
      "one web process": await measureProgram("one web process"),
      "one per window": await measureProgram("one per window"),
    };
    const v3 = {
      "one web process": await measureV3Streaming("one web process"),
      "one per window": await measureV3Streaming("one per window"),
    };
    const bare = {
      "one web process": await measureBare("one web process"),
      "one per window": await measureBare("one per window"),
    };
    console.log(table(program, v3, bare));
    // The counts say the two ways were what they claim to be; the times and sizes are only shown.
    expect(program["one web process"].webProcesses).toBe(1);
    expect(program["one per window"].webProcesses).toBe(3);
    expect(bare["one web process"].webProcesses).toBe(1);
    expect(bare["one per window"].webProcesses).toBe(3);
  });
});
