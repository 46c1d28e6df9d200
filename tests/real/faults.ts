// Faults a long session meets, as steps any scenario can take: the box gone for a while, the
// notifications socket refused with 4001, a window's web process killed. Each one causes its fault,
// waits for the program to come back from it within a bounded time and answers how long that took;
// a step that does not come back fails with what it waited for.
import { readFileSync } from "node:fs";
import { expect } from "vitest";
import type { FakeBox, SocketRecord } from "../fakebox/server";
import type { Program, WindowLabel } from "./driver";
import { webProcesses } from "./processes";

const BACK_LIMIT_MS = 60_000;

/** CPU time a process has used (user and system, in clock ticks), or NaN once it has ended. */
function cpuTicks(pid: number): number {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    // The name in parentheses may hold spaces; the fields after it are fixed: utime, stime at 11, 12.
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return NaN;
  }
}

const ticksOf = (pids: number[]) => new Map(pids.map((pid) => [pid, cpuTicks(pid)]));

/**
 * The web process that runs a window's page: the one whose CPU time grows most beyond its own idle
 * pace while that page alone keeps its thread busy for a moment. CPU time, not the clock, so a
 * loaded machine only slows it; the idle pace first, since a page that animates is never still.
 */
export async function webProcessOf(program: Program, label: WindowLabel): Promise<number> {
  const BUSY_MS = 700;
  // Summed over the rounds, so that a machine busy with other work only takes more of them.
  const total = new Map<number, number>();
  let seen = "";
  for (let round = 0; round < 8; round += 1) {
    const pids = webProcesses(program.pid);
    if (pids.length === 1) return pids[0];
    const start = ticksOf(pids);
    await new Promise((resolve) => setTimeout(resolve, BUSY_MS));
    const idle = ticksOf(pids);
    await program.run(
      label,
      `const end = performance.now() + ${BUSY_MS}; while (performance.now() < end) {}`,
    );
    const busy = ticksOf(pids);
    for (const pid of pids) {
      const still = (idle.get(pid) ?? NaN) - (start.get(pid) ?? NaN);
      const excess = (busy.get(pid) ?? NaN) - (idle.get(pid) ?? NaN) - still;
      if (!Number.isNaN(excess)) total.set(pid, (total.get(pid) ?? 0) + excess);
    }
    const ranked = [...total.entries()]
      .filter(([pid]) => pids.includes(pid))
      .sort((a, b) => b[1] - a[1]);
    seen = JSON.stringify(ranked);
    const [first, second] = ranked;
    if (first && first[1] >= 25 && first[1] >= 2 * Math.max(1, second?.[1] ?? 0)) return first[0];
  }
  throw new Error(
    `no web process stood out as the one of ${label}; CPU ticks beyond idle: ${seen}`,
  );
}

/**
 * The box drops every connection and answers none for `ms`; `during` runs meanwhile (what the pages
 * show while it is gone). Answers how long after the box came back the page's socket was open again.
 */
export async function boxOutage(
  box: FakeBox,
  ms: number,
  during: () => Promise<void> = async () => {},
): Promise<{ socketBackMs: number; socket: SocketRecord }> {
  const socketsBefore = box.sockets().length;
  const over = box.outage(ms);
  await during();
  await over;
  const endedAt = Date.now();
  const socket = await box.waitForSocket(socketsBefore + 1, BACK_LIMIT_MS).catch(() => {
    throw new Error(
      `the notifications socket stayed down ${BACK_LIMIT_MS} ms after the box came back`,
    );
  });
  return { socketBackMs: Date.now() - endedAt, socket };
}

/**
 * The box closes a profile's open socket with 4001, as for a token it refuses: the page renews its
 * session once and opens the socket again with the new token, never with the refused one.
 */
export async function refuseSocketToken(
  box: FakeBox,
  profileId: string,
): Promise<{ backMs: number; socket: SocketRecord }> {
  const open = box.sockets().filter((s) => s.open && s.profileId === profileId);
  expect(open, `one open socket of ${profileId}`).toHaveLength(1);
  const [refused] = open;
  const refreshes = () => box.requests("POST", "auth/refresh").length;
  const refreshesBefore = refreshes();
  const issuedBefore = box.state.accessIssued.length;
  const next = box.waitForSocket(box.sockets().length + 1, BACK_LIMIT_MS);
  const at = Date.now();
  refused.close(4001, "invalid token");
  const socket = await next.catch(() => {
    throw new Error(`no socket again within ${BACK_LIMIT_MS} ms of the close with 4001`);
  });
  const backMs = Date.now() - at;
  expect(socket.profileId).toBe(profileId);
  expect(socket.tokenId).not.toBe(refused.tokenId);
  expect(box.state.accessIssued.indexOf(socket.tokenId)).toBeGreaterThanOrEqual(issuedBefore);
  expect(refreshes() - refreshesBefore, "session renewals after the 4001").toBe(1);
  return { backMs, socket };
}

/**
 * Kills the web process of a window's page and waits for that page to load again in a new one.
 * Answers the two process ids and how long the page took to load again.
 */
export async function killWebProcess(
  program: Program,
  label: WindowLabel,
): Promise<{ killed: number; replacement: number; backMs: number }> {
  const killed = await webProcessOf(program, label);
  await program.run(label, "window.__velmoraBeforeKill = true;");
  const at = Date.now();
  process.kill(killed, "SIGKILL");
  await program.waitFor(
    label,
    "return document.readyState === 'complete' && !window.__velmoraBeforeKill;",
    "the page loaded again after its web process was killed",
    BACK_LIMIT_MS,
  );
  const backMs = Date.now() - at;
  const replacement = await webProcessOf(program, label);
  expect(replacement).not.toBe(killed);
  return { killed, replacement, backMs };
}
