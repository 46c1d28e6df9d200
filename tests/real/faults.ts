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

/** A process's private dirty memory in KiB, or NaN once it has ended. */
function dirtyKiB(pid: number): number {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(/^Private_Dirty:\s*(\d+) kB/m.exec(rollup)?.[1] ?? NaN);
  } catch {
    return NaN;
  }
}

// Enough to stand out from what the pages' own work moves in a moment, small enough that a page
// near its web process's memory limit is not pushed over it: four times that much, held across a
// few rounds before the collector ran, coincided with main's web process ending on a WebKit assertion.
const PROBE_MIB = 24;

/**
 * The web process that runs a window's page: the one whose private memory grows by about
 * `PROBE_MIB` while that page alone holds a buffer of that size, written through so that every
 * page of it is real. Memory, not CPU time: a page that animates keeps its process busy, and on a
 * loaded machine a moment of extra work does not stand out from that, where a held buffer does.
 */
export async function webProcessOf(program: Program, label: WindowLabel): Promise<number> {
  let seen = "";
  for (let round = 0; round < 5; round += 1) {
    const pids = webProcesses(program.pid);
    if (pids.length === 1) return pids[0];
    const before = new Map(pids.map((pid) => [pid, dirtyKiB(pid)]));
    await program.run(
      label,
      `window.__velmoraProbe = new Uint8Array(${PROBE_MIB} * 1024 * 1024).fill(1); return 1;`,
    );
    const grown = pids
      .map((pid) => [pid, Math.round((dirtyKiB(pid) - (before.get(pid) ?? NaN)) / 1024)] as const)
      .filter(([, mib]) => !Number.isNaN(mib))
      .sort((a, b) => b[1] - a[1]);
    await program.run(label, "delete window.__velmoraProbe; return 1;");
    seen = JSON.stringify(grown);
    const [first, second] = grown;
    if (first && first[1] >= (PROBE_MIB * 2) / 3 && (second?.[1] ?? 0) < PROBE_MIB / 3)
      return first[0];
  }
  throw new Error(
    `no web process stood out as the one of ${label}; private memory grown (MiB): ${seen}`,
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
