// The suite's side of the driver's line protocol (tests/host/real/driver_main.cpp): starts the
// test-only program, runs function bodies in a named window's page and waits for conditions with a
// bounded limit, failing with the program's own log.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { createInterface } from "node:readline";

export type WindowLabel = "main" | "island" | "stage";

/** A toplevel the X server maps for the program: a window, dialog, menu or tooltip. */
export interface MappedWindow {
  title: string;
  /** The toolkit's type of it ("GtkWindow", "GtkMessageDialog", "GtkTooltipWindow"…). */
  type: string;
  kind: "toplevel" | "popup";
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ScreenShot {
  width: number;
  height: number;
  windows: MappedWindow[];
}

export interface Program {
  /** The program's own process id; the web engine's helpers run below it. */
  readonly pid: number;
  run<T = unknown>(label: WindowLabel, body: string): Promise<T>;
  waitFor(label: WindowLabel, body: string, what: string, limitMs?: number): Promise<void>;
  /**
   * Writes what the screen shows as a PNG at `path` (one window's frame, scaled by `scale`, when
   * `window` is named) and answers the frames of every mapped toplevel.
   */
  screen(path: string, window?: WindowLabel, scale?: number): Promise<ScreenShot>;
  log(): string;
  stop(): Promise<void>;
}

const WAIT_LIMIT_MS = 30_000;

// The program last started. A second start while it runs would only hand its command line to it
// and end (one instance per user), so a scenario's retry after a failure stops it first.
let running: Program | undefined;

/** Starts the program; `args` is its command line (a file handed over with `--file` and `--action`). */
export async function startProgram(
  path: string,
  env: NodeJS.ProcessEnv,
  args: string[] = [],
): Promise<Program> {
  await running?.stop();
  running = undefined;
  const child: ChildProcessWithoutNullStreams = spawn(path, args, {
    env,
    stdio: "pipe",
    // A group of its own, so the web engine's helper processes can be waited for as well.
    detached: true,
  });
  let stderr = "";
  child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  const pending = new Map<string, (line: string) => void>();
  let ready: () => void = () => {};
  const readyNow = new Promise<void>((resolve) => (ready = resolve));
  let ended: (code: number | null) => void = () => {};
  const end = new Promise<number | null>((resolve) => (ended = resolve));
  child.on("exit", (code) => ended(code));
  createInterface({ input: child.stdout }).on("line", (line) => {
    if (line === "ready") return ready();
    const space = line.indexOf(" ");
    pending.get(line.slice(0, space))?.(line.slice(space + 1));
  });

  const log = () => stderr.split("\n").slice(-40).join("\n");
  const failure = (message: string) => new Error(`${message}\n--- the program's log ---\n${log()}`);
  const bounded = <T>(promise: Promise<T>, limitMs: number, what: string) =>
    new Promise<T>((resolve, reject) => {
      const timer = setTimeout(
        () => reject(failure(`${what}: no answer within ${limitMs} ms`)),
        limitMs,
      );
      void end.then((code) => reject(failure(`${what}: the program ended (code ${code})`)));
      promise.then(resolve, reject).finally(() => clearTimeout(timer));
    });

  let next = 0;
  const run = <T>(label: WindowLabel | "screen", body: string) => {
    const id = String(++next);
    const answer = new Promise<T>((resolve, reject) => {
      pending.set(id, (rest) => {
        pending.delete(id);
        if (rest.startsWith("ok ")) resolve(JSON.parse(rest.slice(3)) as T);
        else reject(failure(`in ${label}: ${rest}; the script began: ${body.slice(0, 200)}`));
      });
    });
    child.stdin.write(`${id} ${label} ${body.replace(/\n/g, " ")}\n`);
    return bounded(answer, WAIT_LIMIT_MS, `a script in ${label}`);
  };
  const waitFor = async (
    label: WindowLabel,
    body: string,
    what: string,
    limitMs = WAIT_LIMIT_MS,
  ) => {
    const deadline = Date.now() + limitMs;
    for (;;) {
      // A page that is loading again has no answer yet; the next round asks once more.
      const done = await run<boolean>(label, body).catch(() => false);
      if (done) return;
      if (Date.now() > deadline) {
        const shown = await run<string>(
          label,
          "return document.body.innerText.slice(0, 600);",
        ).catch(String);
        throw failure(`${what} in ${label}: not within ${limitMs} ms; the page shows: ${shown}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  };
  const group = child.pid === undefined ? undefined : -child.pid;
  const groupAlive = () => {
    if (group === undefined) return false;
    try {
      process.kill(group, 0);
      return true;
    } catch {
      return false;
    }
  };
  const stop = async () => {
    child.stdin.end();
    const timer = setTimeout(() => child.kill("SIGKILL"), 10_000);
    await end;
    clearTimeout(timer);
    // The helpers end on their own once the program has gone; a stuck one is ended with its group.
    const deadline = Date.now() + 10_000;
    while (groupAlive() && Date.now() < deadline)
      await new Promise((resolve) => setTimeout(resolve, 100));
    if (group !== undefined && groupAlive()) process.kill(group, "SIGKILL");
  };
  const screen = (path: string, window?: WindowLabel, scale?: number) =>
    run<ScreenShot>("screen", [path, ...(window ? [window, String(scale ?? 1)] : [])].join(" "));
  const program = { pid: child.pid ?? 0, run, waitFor, screen, log, stop };
  running = program;
  await bounded(readyNow, WAIT_LIMIT_MS, "the program's windows");
  return program;
}
