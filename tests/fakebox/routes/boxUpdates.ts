// The box's own software updates: the status with a ready update, applying it now or tonight,
// postponing it, and the run itself, which walks backup to healthcheck and ends done or rolling
// back. The API answers 503 while the services swap; the updater, a small server on a port of its
// own, keeps telling the progress over plain HTTP to any page's origin. A test steers the run
// through `updateControls(box)` (`advance()` a phase at a time, `updaterDown`, `failAtHealthcheck`);
// `make run` lets it walk on its own every few seconds.
import { createServer, type ServerResponse } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { detail, isAnswer, requireUser, type FakeBox, type RequestContext } from "../server";
import { bodyOf } from "./shell";
import { adminOnly, isProfile } from "./settings";

export const UPDATE_PHASES = [
  "backup",
  "sync",
  "build",
  "countdown",
  "swap",
  "healthcheck",
] as const;
export type UpdatePhase = (typeof UPDATE_PHASES)[number] | "rolling_back" | "done" | "failed";

export interface ReadyUpdate {
  product_version: string;
  size_bytes: number;
  apply: { estimated_downtime_s: number };
  release_notes_es: { title: string; highlights: string[] };
}

export interface UpdateControls {
  currentVersion: string;
  available: ReadyUpdate | null;
  decision: { action: string; apply_at?: string } | null;
  maintenanceScheduled: boolean;
  /** The running or last run: its phase and the version it installs. */
  run: { phase: UpdatePhase; target: string; from: string } | null;
  /** Whether the healthcheck fails, so the run rolls back. */
  failAtHealthcheck: boolean;
  /** Whether the updater drops every request (as when it is not up). */
  updaterDown: boolean;
  /** Moves the run to its next phase; returns the phase it is in now. */
  advance(): UpdatePhase | null;
  /** When above 0, the run advances on its own every that many ms (for `make run`). */
  autoAdvanceMs: number;
}

export const DEMO_UPDATE: ReadyUpdate = {
  product_version: "2.5.0",
  size_bytes: 734_003_200,
  apply: { estimated_downtime_s: 240 },
  release_notes_es: {
    title: "Velmora 2.5",
    highlights: ["Respuestas por voz más rápidas", "El resumen del día llega también por Telegram"],
  },
};

const controls = new WeakMap<FakeBox, UpdateControls>();
const timers = new WeakMap<FakeBox, ReturnType<typeof setInterval>>();

export function updateControls(box: FakeBox): UpdateControls {
  const found = controls.get(box);
  if (!found) throw new Error("the box has no update routes");
  return found;
}

const RUNNING = new Set<UpdatePhase>(UPDATE_PHASES);

function createControls(): UpdateControls {
  const area: UpdateControls = {
    currentVersion: "2.4.1",
    available: { ...DEMO_UPDATE },
    decision: null,
    maintenanceScheduled: false,
    run: null,
    failAtHealthcheck: false,
    updaterDown: false,
    autoAdvanceMs: 0,
    advance() {
      const run = area.run;
      if (!run) return null;
      if (run.phase === "rolling_back") run.phase = "failed";
      else if (run.phase === "healthcheck") {
        if (area.failAtHealthcheck) run.phase = "rolling_back";
        else {
          run.phase = "done";
          area.currentVersion = run.target;
          area.available = null;
          area.decision = null;
        }
      } else if (RUNNING.has(run.phase)) {
        run.phase = UPDATE_PHASES[UPDATE_PHASES.indexOf(run.phase as never) + 1];
      }
      return run.phase;
    },
  };
  return area;
}

/** The status's last.phase for a run's phase, as the API tells it. */
function lastPhase(phase: UpdatePhase): string {
  if (phase === "backup" || phase === "sync" || phase === "build") return "preparing";
  if (phase === "countdown") return "countdown";
  if (phase === "swap" || phase === "healthcheck" || phase === "rolling_back") return "starting";
  return phase;
}

/** The updater's progress answer for the current run. */
export function updaterProgress(area: UpdateControls): Record<string, unknown> {
  const run = area.run;
  if (!run) return { phase: "idle", current_version: area.currentVersion };
  const step = UPDATE_PHASES.indexOf(run.phase as never) + 1;
  return {
    phase: run.phase,
    step: step > 0 ? step : UPDATE_PHASES.length,
    total: UPDATE_PHASES.length,
    ia_available: step > 0 && step <= 3,
    current_version: run.from,
    target_version: run.target,
  };
}

function startRun(box: FakeBox, area: UpdateControls) {
  if (!area.available) return;
  area.run = { phase: "backup", target: area.available.product_version, from: area.currentVersion };
  area.decision = { action: "apply_now" };
  const previous = timers.get(box);
  if (previous) clearInterval(previous);
  if (area.autoAdvanceMs <= 0) return;
  const timer = setInterval(() => {
    const phase = area.advance();
    if (phase === "done" || phase === "failed" || phase === null) {
      clearInterval(timer);
      timers.delete(box);
    }
  }, area.autoAdvanceMs);
  timers.set(box, timer);
}

export function installUpdateRoutes(box: FakeBox): void {
  const area = createControls();
  controls.set(box, area);
  const running = () => area.run !== null && RUNNING.has(area.run.phase);

  box.route("GET", "system/update/status", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    // While the services swap, the API itself is down.
    if (area.run?.phase === "swap")
      return { status: 503, body: detail.text("Service Unavailable") };
    return {
      body: {
        current_version: area.currentVersion,
        available: area.available,
        decision: area.decision,
        last: area.run ? { phase: lastPhase(area.run.phase), version: area.run.target } : null,
        maintenance_scheduled: area.maintenanceScheduled,
      },
    };
  });

  box.route("POST", "system/update/apply", (ctx: RequestContext) => {
    const me = adminOnly(ctx);
    if (!isProfile(me)) return me;
    const when = bodyOf(ctx).when;
    if (when !== "now" && when !== "tonight") {
      return { status: 422, body: detail.list("when debe ser now o tonight") };
    }
    if (running()) return { status: 409, body: detail.text("Ya hay una actualización en curso") };
    if (!area.available) return { status: 404, body: detail.text("No hay actualización lista") };
    if (when === "tonight") {
      const at = new Date(box.clock.now());
      at.setDate(at.getDate() + (at.getHours() >= 2 ? 1 : 0));
      at.setHours(2, 0, 0, 0);
      area.decision = { action: "scheduled", apply_at: at.toISOString() };
      return { body: { ok: true, decision: area.decision } };
    }
    startRun(box, area);
    return { body: { ok: true, started: true } };
  });

  box.route("POST", "system/update/postpone", (ctx) => {
    const me = adminOnly(ctx);
    if (!isProfile(me)) return me;
    area.decision = { action: "postponed" };
    return { body: { ok: true } };
  });
}

export interface FakeUpdater {
  url: string;
  port: number;
  /** How many reads of the progress it answered. */
  readonly reads: number;
  /** Whether any read carried credentials (a cookie or an Authorization header). */
  readonly sawCredentials: boolean;
  stop(): Promise<void>;
}

/** The updater beside a box: GET /update/status on `port` (0 for any free one). */
export async function startFakeUpdater(box: FakeBox, port = 0): Promise<FakeUpdater> {
  const area = updateControls(box);
  const sockets = new Set<Socket>();
  let reads = 0;
  let sawCredentials = false;
  const send = (res: ServerResponse, origin: string | undefined, status: number, body: unknown) => {
    res
      .writeHead(status, {
        ...(origin ? { "Access-Control-Allow-Origin": origin, Vary: "Origin" } : {}),
        "Content-Type": "application/json",
        "Cache-Control": "no-store",
      })
      .end(JSON.stringify(body));
  };
  const server = createServer((req, res) => {
    if (area.updaterDown) {
      res.destroy();
      return;
    }
    const origin = typeof req.headers.origin === "string" ? req.headers.origin : undefined;
    const path = new URL(req.url ?? "/", "http://127.0.0.1").pathname;
    if (req.method === "OPTIONS") {
      res
        .writeHead(204, {
          ...(origin ? { "Access-Control-Allow-Origin": origin } : {}),
          "Access-Control-Allow-Methods": "GET",
          "Access-Control-Max-Age": "600",
        })
        .end();
      return;
    }
    if (req.method !== "GET" || path !== "/update/status") {
      send(res, origin, 404, { detail: "Not Found" });
      return;
    }
    reads += 1;
    if (req.headers.cookie || req.headers.authorization) sawCredentials = true;
    send(res, origin, 200, updaterProgress(area));
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise<void>((resolve) => server.listen(port, "127.0.0.1", resolve));
  const bound = (server.address() as AddressInfo).port;
  return {
    url: `http://127.0.0.1:${bound}`,
    port: bound,
    get reads() {
      return reads;
    },
    get sawCredentials() {
      return sawCredentials;
    },
    async stop() {
      for (const socket of sockets) socket.destroy();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
