// The fake box: an HTTP and WebSocket server on 127.0.0.1 that answers the way the real box does
// (JSON bodies, `detail` failures, bearer tokens that expire, CORS for a page of another origin),
// with controls for the tests: a movable clock, scripted answers per route, chunked streams,
// socket drops and refused upgrades, and a request log. Later areas add their routes with `route`.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { WebSocketServer, type WebSocket } from "ws";
import { installAgentRoutes } from "./routes/agents";
import { installChatRoutes } from "./routes/chat";
import { installDesktopRoutes } from "./routes/desktop";
import { installFileRoutes } from "./routes/files";
import { installIntegrationRoutes } from "./routes/integrations";
import { installOrganiserRoutes } from "./routes/organiser";
import { installSettingsRoutes } from "./routes/settings";
import { installAuthRoutes, installMiscRoutes, installQuickRoutes } from "./routes/shell";
import { installHomeRoutes } from "./routes/shell";
import { installStudioRoutes } from "./routes/studio";
import { installVoiceRoutes } from "./routes/voice";
import { installWhatsAppRoutes } from "./routes/whatsapp";
import { installBusinessRoutes } from "./routes/business";
import { installUpdateRoutes } from "./routes/boxUpdates";
import { installMetricsRoutes } from "./routes/boxMetrics";
import { installPreferenceRoutes } from "./routes/preferences";
import { installNightlyReportRoutes } from "./routes/nightlyReports";
import { installApiKeyRoutes } from "./routes/apiKeys";
import { installOnboardingRoutes } from "./routes/onboarding";
import { installSmartHomeRoutes } from "./routes/smartHome";
import { installOnboardingLearningRoutes } from "./routes/onboardingLearning";
import { createBoxState, type BoxState, type BoxStateOptions } from "./state";
import { verifyJwt, type AccessClaims } from "./tokens";

export const API_ROOT = "/api/v1/";

/** The three shapes the box gives `detail` in. */
export const detail = {
  text: (message: string) => ({ detail: message }),
  coded: (code: string, message: string) => ({ detail: { code, message } }),
  list: (msg: string) => ({ detail: [{ loc: ["body"], msg, type: "value_error" }] }),
};

export interface Answer {
  status?: number;
  body?: unknown;
  headers?: Record<string, string>;
  /**
   * Written one after another, `chunkDelayMs` apart, then the response ends; an async source
   * writes each piece as it comes (a live event stream) and is ended when the client goes.
   */
  chunks?: (string | Uint8Array)[] | AsyncIterable<string | Uint8Array>;
  chunkDelayMs?: number;
  /**
   * After the chunks, drop the connection instead of ending the stream (a broken answer): closed
   * (`true`), or reset (`"reset"`), as a connection that breaks on the way does.
   */
  cutOff?: boolean | "reset";
  /**
   * Leaves the request to the route registered before this one for the same path: two areas that
   * share a path, each answering its own kind of request.
   */
  next?: boolean;
}

export interface ScriptStep extends Answer {
  /** Wait this long before answering (or before handing over to the route). */
  delayMs?: number;
  /** Drop the connection without an answer. */
  abort?: boolean;
  /** Answer with the route's own handler (after the delay). */
  passthrough?: boolean;
}

export interface RequestContext {
  method: string;
  /** The path under the API root, without a leading "/" and without the query. */
  path: string;
  params: Record<string, string>;
  query: URLSearchParams;
  headers: IncomingMessage["headers"];
  body: unknown;
  rawBody: Buffer;
  /** The verified claims of the bearer token, or null. */
  auth: AccessClaims | null;
  box: FakeBox;
}

export type RouteHandler = (ctx: RequestContext) => Answer | Promise<Answer>;

export interface LoggedRequest {
  method: string;
  path: string;
  /** The query with every token value replaced, so the log never holds a credential of a URL. */
  query: Record<string, string>;
  headers: Record<string, string>;
  body: unknown;
  status: number | "aborted";
  /** True when the client closed the connection before the answer ended (a stopped stream). */
  closedEarly?: boolean;
  at: number;
  /** True once the client went away before the answer was complete (a stream it aborted). */
  clientGone?: boolean;
}

export interface SocketRecord {
  profileId: string;
  kind: AccessClaims["kind"];
  /** The `jti` of the access token the socket was opened with (never the token itself). */
  tokenId: string;
  /** Parsed text messages the client sent. */
  received: unknown[];
  send(message: unknown): void;
  close(code: number, reason?: string): void;
  /** Ends the TCP connection without a close frame (the client sees 1006). */
  drop(): void;
  readonly open: boolean;
  /** When the socket closed, on the machine's clock (`Date.now()`), or undefined while open. */
  readonly closedAt: number | undefined;
}

/** A socket of the box's IoT events: the signed-in one or the onboarding one. */
export interface IotSocketRecord {
  kind: "iot" | "onboarding";
  /** The profile of the access token, or null for the onboarding socket. */
  profileId: string | null;
  /** Whether a preauth_id came with the onboarding socket (never the id itself). */
  withPreauth: boolean;
  /** The Origin the page opened it from. */
  origin: string;
  send(message: unknown): void;
  /** Sends raw text, for messages that are not JSON. */
  sendText(text: string): void;
  drop(): void;
  readonly open: boolean;
  readonly closedAt: number | undefined;
}

export interface FakeBoxOptions extends BoxStateOptions {
  /** The origins a page may call from; "*" echoes any origin. */
  allowedOrigins?: string[] | "*";
}

const ALLOWED_HEADERS = [
  "authorization",
  "content-type",
  "x-device-id",
  "x-device-platform",
  "x-device-name",
  "x-device-trust",
  "x-workspace-id",
  "x-refresh-rotation",
  "x-offset",
];
const EXPOSED_HEADERS = ["Content-Disposition", "X-Request-Id", "X-Offset"];
const ALLOWED_METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE"];
const REDACTED = "[redacted]";

interface Route {
  method: string;
  parts: string[];
  handler: RouteHandler;
}

export interface FakeBox {
  /** The origin, e.g. "http://127.0.0.1:40123" (no trailing slash). */
  readonly url: string;
  readonly port: number;
  readonly state: BoxState;
  readonly clock: { now(): number; advance(ms: number): void; set(ms: number): void };
  route(method: string, path: string, handler: RouteHandler): void;
  /**
   * Adds a route outside the API root, for the box's other doors: `path` is below the origin
   * ("velmora/v1/agents/:id/run"), and `ctx.path` is given the same way.
   */
  routeOutsideApi(method: string, path: string, handler: RouteHandler): void;
  /** Answers the next requests of one route with these steps, one step per request. */
  script(method: string, path: string, ...steps: ScriptStep[]): void;
  /** Answers every request of one route with this step until `unscript`. */
  scriptAlways(method: string, path: string, step: ScriptStep): void;
  unscript(method: string, path: string): void;
  readonly log: LoggedRequest[];
  requests(method: string, path: string): LoggedRequest[];
  /** The log as text: method, path, query and status; never a header or a token. */
  printedLog(): string;
  clearLog(): void;
  sockets(): SocketRecord[];
  /** Resolves with the n-th socket (1-based) that connects, counting from the start. */
  waitForSocket(n?: number, timeoutMs?: number): Promise<SocketRecord>;
  /** Every IoT event socket that opened, in order. */
  iotSockets(): IotSocketRecord[];
  /** Resolves with the n-th IoT socket (1-based) that connects. */
  waitForIotSocket(n?: number, timeoutMs?: number): Promise<IotSocketRecord>;
  /** Sends a message to every open IoT socket of one kind, or of both. */
  pushIot(message: unknown, kind?: IotSocketRecord["kind"]): void;
  /** What an IoT socket is sent first (the smart-home routes set it to the device list). */
  iotGreeting: ((kind: IotSocketRecord["kind"]) => unknown) | null;
  /** Sends a message to every open notifications socket, or only to one profile's. */
  notify(message: unknown, profileId?: string): void;
  /** While true, WebSocket upgrades are answered 403 and no socket opens. */
  refuseUpgrades(flag: boolean): void;
  /**
   * Switches the box's API off (true) or back on: while off, every request under the API root and
   * every socket is dropped unanswered, as a box that is not there. By hand: POST /__fake/offline
   * and /__fake/online, outside the API root.
   */
  setOffline(flag: boolean): void;
  readonly offline: boolean;
  readonly refusedUpgrades: number;
  /**
   * Drops every open connection (HTTP and sockets, with no close frame) and resets each new one as
   * it arrives for `ms`, as a box that went away; resolves once it answers again.
   */
  outage(ms: number): Promise<void>;
  stop(): Promise<void>;
}

// A path keeps every segment it was sent with, an empty one after a trailing or doubled "/"
// included, so a client that loses or doubles a slash is answered 404 as the real box would.
function splitPath(path: string): string[] {
  return path.split("/");
}

/** A route or script path as a test spells it: a leading "/" is optional, the rest is exact. */
const spelledParts = (path: string) => splitPath(path.replace(/^\/+/, ""));

function matchRoute(route: Route, method: string, parts: string[]): Record<string, string> | null {
  if (route.method !== method || route.parts.length !== parts.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < parts.length; i += 1) {
    const want = route.parts[i];
    if (want.startsWith(":")) params[want.slice(1)] = decodeURIComponent(parts[i]);
    else if (want !== parts[i]) return null;
  }
  return params;
}

function readBody(req: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    req.on("data", (chunk: Buffer) => chunks.push(chunk));
    req.on("end", () => resolve(Buffer.concat(chunks)));
    req.on("error", reject);
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function redactQuery(query: URLSearchParams): Record<string, string> {
  const out: Record<string, string> = {};
  // "t" carries the stage's view tokens.
  for (const [key, value] of query) {
    out[key] = /token|key|secret|preauth/i.test(key) || key === "t" ? REDACTED : value;
  }
  return out;
}

function bearer(headers: IncomingMessage["headers"]): string | null {
  const value = headers.authorization;
  if (typeof value !== "string" || !value.startsWith("Bearer ")) return null;
  return value.slice("Bearer ".length);
}

export async function startFakeBox(options: FakeBoxOptions = {}): Promise<FakeBox> {
  let offset = 0;
  const clock = {
    now: () => Date.now() + offset,
    advance: (ms: number) => {
      offset += ms;
    },
    set: (ms: number) => {
      offset = ms - Date.now();
    },
  };
  const state = createBoxState(options, clock.now);
  const routes: Route[] = [];
  const outsideRoutes: Route[] = [];
  const scripts = new Map<
    string,
    { method: string; parts: string[]; steps: ScriptStep[]; always?: ScriptStep }
  >();
  const log: LoggedRequest[] = [];
  const socketRecords: SocketRecord[] = [];
  const socketWaiters: { n: number; resolve: (s: SocketRecord) => void }[] = [];
  const iotRecords: IotSocketRecord[] = [];
  const iotWaiters: { n: number; resolve: (s: IotSocketRecord) => void }[] = [];
  const openConnections = new Set<Socket>();
  let refusing = false;
  let offline = false;
  let refusedUpgrades = 0;
  let unreachableUntil = 0;
  const allowed = options.allowedOrigins ?? "*";

  const scriptKey = (method: string, path: string) =>
    `${method.toUpperCase()} ${spelledParts(path).join("/")}`;

  // A script may name a path exactly or with `:name` segments, as a route does; the exact one wins.
  function scriptFor(method: string, parts: string[]) {
    const live = (script: { steps: ScriptStep[]; always?: ScriptStep } | undefined) =>
      script && (script.steps.length > 0 || script.always) ? script : undefined;
    const exact = live(scripts.get(`${method} ${parts.join("/")}`));
    if (exact) return exact;
    for (const script of scripts.values()) {
      if (live(script) && matchRoute({ ...script, handler: () => ({}) }, method, parts)) {
        return script;
      }
    }
    return undefined;
  }

  function corsHeaders(origin: string | undefined): Record<string, string> {
    if (!origin) return {};
    if (allowed !== "*" && !allowed.includes(origin)) return {};
    return {
      "Access-Control-Allow-Origin": origin,
      "Access-Control-Expose-Headers": EXPOSED_HEADERS.join(", "),
      Vary: "Origin",
    };
  }

  // A browser sends the request only when the preflight grants every header and the method,
  // so a header the box does not allow fails here exactly as it would in Chromium.
  function preflight(req: IncomingMessage, res: ServerResponse): void {
    const origin = req.headers.origin;
    const cors = corsHeaders(origin);
    const method = String(req.headers["access-control-request-method"] ?? "").toUpperCase();
    const asked = String(req.headers["access-control-request-headers"] ?? "")
      .split(",")
      .map((h) => h.trim().toLowerCase())
      .filter((h) => h.length > 0);
    const grantable =
      cors["Access-Control-Allow-Origin"] !== undefined &&
      ALLOWED_METHODS.includes(method) &&
      asked.every((h) => ALLOWED_HEADERS.includes(h));
    if (!grantable) {
      res.writeHead(403).end();
      return;
    }
    res
      .writeHead(204, {
        ...cors,
        "Access-Control-Allow-Methods": ALLOWED_METHODS.join(", "),
        "Access-Control-Allow-Headers": ALLOWED_HEADERS.join(", "),
        "Access-Control-Max-Age": "600",
      })
      .end();
  }

  async function writeAnswer(
    req: IncomingMessage,
    res: ServerResponse,
    answer: Answer,
  ): Promise<number> {
    const status = answer.status ?? 200;
    const headers: Record<string, string> = {
      ...corsHeaders(req.headers.origin),
      "Cache-Control": "no-store",
      ...answer.headers,
    };
    if (answer.chunks) {
      res.writeHead(status, { "Content-Type": "application/x-ndjson", ...headers });
      for await (const chunk of answer.chunks) {
        if (res.destroyed) break;
        res.write(chunk);
        if (answer.chunkDelayMs) await sleep(answer.chunkDelayMs);
      }
      if (answer.cutOff === "reset") res.socket?.resetAndDestroy();
      else if (answer.cutOff) res.destroy();
      else res.end();
      return status;
    }
    if (answer.body === undefined) {
      res.writeHead(status, headers).end();
      return status;
    }
    res
      .writeHead(status, { "Content-Type": "application/json", ...headers })
      .end(JSON.stringify(answer.body));
    return status;
  }

  async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const method = (req.method ?? "GET").toUpperCase();
    if (method === "OPTIONS") {
      preflight(req, res);
      return;
    }
    const rawBody = await readBody(req);
    let body: unknown = undefined;
    const contentType = String(req.headers["content-type"] ?? "");
    // File bytes and forms are kept by size only: the log is for reading, not for a second copy.
    if (/^(multipart\/|application\/octet-stream)/i.test(contentType)) {
      body = { bytes: rawBody.length };
    } else if (rawBody.length > 0) {
      const text = rawBody.toString("utf8");
      try {
        body = JSON.parse(text);
      } catch {
        body = text;
      }
    }
    const entry: LoggedRequest = {
      method,
      path: url.pathname,
      query: redactQuery(url.searchParams),
      headers: Object.fromEntries(
        Object.entries(req.headers).map(([k, v]) => [
          k,
          Array.isArray(v) ? v.join(", ") : (v ?? ""),
        ]),
      ),
      body,
      status: 0,
      at: clock.now(),
    };
    if (
      method === "POST" &&
      (url.pathname === "/__fake/offline" || url.pathname === "/__fake/online")
    ) {
      box.setOffline(url.pathname === "/__fake/offline");
      res.writeHead(204).end();
      return;
    }
    log.push(entry);
    if (offline && url.pathname.startsWith(API_ROOT)) {
      entry.status = "aborted";
      req.socket.destroy();
      return;
    }
    res.on("close", () => {
      if (!res.writableFinished && entry.status !== "aborted") entry.closedEarly = true;
    });

    const insideApi = url.pathname.startsWith(API_ROOT);
    if (
      !insideApi &&
      !outsideRoutes.some((r) => matchRoute(r, method, spelledParts(url.pathname)))
    ) {
      entry.status = await writeAnswer(req, res, { status: 404, body: detail.text("Not Found") });
      return;
    }
    const parts = insideApi
      ? splitPath(url.pathname.slice(API_ROOT.length))
      : spelledParts(url.pathname);
    const path = parts.join("/");
    const token = bearer(req.headers);
    const ctx: RequestContext = {
      method,
      path,
      params: {},
      query: url.searchParams,
      headers: req.headers,
      body,
      rawBody,
      auth: token ? verifyJwt(token, clock.now()) : null,
      box,
    };

    if (!insideApi) {
      for (const route of outsideRoutes) {
        const params = matchRoute(route, method, parts);
        if (!params) continue;
        ctx.params = params;
        entry.status = await writeAnswer(req, res, await route.handler(ctx));
        return;
      }
    }
    let step: ScriptStep | undefined;
    const scripted = scriptFor(method, parts);
    if (scripted) step = scripted.steps.shift() ?? scripted.always;
    if (step?.delayMs) await sleep(step.delayMs);
    if (step?.abort) {
      entry.status = "aborted";
      req.socket.destroy();
      return;
    }
    if (step && !step.passthrough) {
      entry.status = await writeAnswer(req, res, step);
      return;
    }
    for (const route of routes) {
      const params = matchRoute(route, method, parts);
      if (!params) continue;
      ctx.params = params;
      const answer = await route.handler(ctx);
      if (answer.next) continue;
      entry.status = await writeAnswer(req, res, answer);
      return;
    }
    entry.status = await writeAnswer(req, res, { status: 404, body: detail.text("Not Found") });
  }

  const server: Server = createServer((req, res) => {
    handle(req, res).catch((error: unknown) => {
      if (!res.headersSent) {
        res.writeHead(500, { "Content-Type": "application/json" });
        res.end(JSON.stringify(detail.text(String(error))));
      } else res.destroy();
    });
  });
  server.on("connection", (socket) => {
    if (Date.now() < unreachableUntil) {
      socket.destroy();
      return;
    }
    openConnections.add(socket);
    socket.on("close", () => openConnections.delete(socket));
  });

  const wss = new WebSocketServer({ noServer: true });
  server.on("upgrade", (req, socket, head) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    if (offline) {
      socket.destroy();
      return;
    }
    const iotKind =
      url.pathname === `${API_ROOT}iot/ws`
        ? "iot"
        : url.pathname === `${API_ROOT}onboarding/iot/ws`
          ? "onboarding"
          : null;
    if (!refusing && iotKind) {
      upgradeIot(req, socket, head, url, iotKind);
      return;
    }
    if (refusing || url.pathname !== `${API_ROOT}notifications/ws`) {
      if (refusing) refusedUpgrades += 1;
      socket.end("HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    log.push({
      method: "WS",
      path: url.pathname,
      query: redactQuery(url.searchParams),
      headers: {},
      body: undefined,
      status: 101,
      at: clock.now(),
    });
    const claims = verifyJwt(url.searchParams.get("token") ?? "", clock.now());
    wss.handleUpgrade(req, socket, head, (ws) => {
      if (!claims) {
        // The real box accepts the upgrade, then refuses the token with its own close code.
        ws.close(4001, "invalid token");
        return;
      }
      attachSocket(ws, claims);
    });
  });

  function upgradeIot(
    req: IncomingMessage,
    socket: Parameters<typeof wss.handleUpgrade>[1],
    head: Buffer,
    url: URL,
    kind: IotSocketRecord["kind"],
  ): void {
    log.push({
      method: "WS",
      path: url.pathname,
      query: redactQuery(url.searchParams),
      headers: {},
      body: undefined,
      status: 101,
      at: clock.now(),
    });
    const claims =
      kind === "iot" ? verifyJwt(url.searchParams.get("token") ?? "", clock.now()) : null;
    const preauth = url.searchParams.get("preauth_id") ?? "";
    wss.handleUpgrade(req, socket, head, (ws) => {
      if (kind === "iot" ? !claims || claims.kind !== "user" : preauth === "") {
        ws.close(4001, kind === "iot" ? "invalid token" : "missing preauth_id");
        return;
      }
      let closedAt: number | undefined;
      ws.on("close", () => (closedAt = Date.now()));
      const record: IotSocketRecord = {
        kind,
        profileId: claims?.sub ?? null,
        withPreauth: preauth !== "",
        origin: String(req.headers.origin ?? ""),
        send: (message) => {
          if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(message));
        },
        sendText: (text) => {
          if (ws.readyState === ws.OPEN) ws.send(text);
        },
        drop: () => ws.terminate(),
        get open() {
          return ws.readyState === ws.OPEN;
        },
        get closedAt() {
          return closedAt;
        },
      };
      iotRecords.push(record);
      const greeting = box.iotGreeting?.(kind);
      if (greeting !== undefined) record.send(greeting);
      for (const waiter of [...iotWaiters]) {
        if (iotRecords.length >= waiter.n) {
          iotWaiters.splice(iotWaiters.indexOf(waiter), 1);
          waiter.resolve(iotRecords[waiter.n - 1]);
        }
      }
    });
  }

  function attachSocket(ws: WebSocket, claims: AccessClaims): void {
    let closedAt: number | undefined;
    ws.on("close", () => (closedAt = Date.now()));
    const record: SocketRecord = {
      profileId: claims.sub,
      kind: claims.kind,
      tokenId: claims.jti,
      received: [],
      send: (message) => {
        if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(message));
      },
      close: (code, reason) => ws.close(code, reason),
      drop: () => ws.terminate(),
      get open() {
        return ws.readyState === ws.OPEN;
      },
      get closedAt() {
        return closedAt;
      },
    };
    ws.on("message", (data) => {
      try {
        record.received.push(JSON.parse(String(data)));
      } catch {
        record.received.push(String(data));
      }
    });
    socketRecords.push(record);
    record.send({ type: "connected" });
    for (const waiter of [...socketWaiters]) {
      if (socketRecords.length >= waiter.n) {
        socketWaiters.splice(socketWaiters.indexOf(waiter), 1);
        waiter.resolve(socketRecords[waiter.n - 1]);
      }
    }
  }

  await new Promise<void>((resolve) => server.listen(options.port ?? 0, "127.0.0.1", resolve));
  const port = (server.address() as AddressInfo).port;

  const box: FakeBox = {
    url: `http://127.0.0.1:${port}`,
    port,
    state,
    clock,
    route(method, path, handler) {
      // Later routes win, so a test or a later area can replace a built-in one.
      routes.unshift({ method: method.toUpperCase(), parts: spelledParts(path), handler });
    },
    routeOutsideApi(method, path, handler) {
      outsideRoutes.unshift({ method: method.toUpperCase(), parts: spelledParts(path), handler });
    },
    script(method, path, ...steps) {
      const key = scriptKey(method, path);
      const current = scripts.get(key) ?? {
        method: method.toUpperCase(),
        parts: spelledParts(path),
        steps: [],
      };
      current.steps.push(...steps);
      scripts.set(key, current);
    },
    scriptAlways(method, path, step) {
      const key = scriptKey(method, path);
      const current = scripts.get(key);
      scripts.set(key, {
        method: method.toUpperCase(),
        parts: spelledParts(path),
        steps: current?.steps ?? [],
        always: step,
      });
    },
    unscript(method, path) {
      scripts.delete(scriptKey(method, path));
    },
    log,
    requests(method, path) {
      const full = API_ROOT + spelledParts(path).join("/");
      return log.filter((e) => e.method === method.toUpperCase() && e.path === full);
    },
    printedLog() {
      return log
        .map((e) => {
          const query = new URLSearchParams(e.query).toString();
          // An onboarding session's id sits in its paths; it opens that session, like a token.
          const path = e.path.replace(/(\/onboarding\/[a-z]+\/session\/)[^/]+/, `$1${REDACTED}`);
          return `${e.method} ${path}${query ? `?${query}` : ""} ${e.status}`;
        })
        .join("\n");
    },
    clearLog() {
      log.length = 0;
    },
    sockets: () => [...socketRecords],
    waitForSocket(n = socketRecords.length + 1, timeoutMs = 3000) {
      if (socketRecords.length >= n) return Promise.resolve(socketRecords[n - 1]);
      return new Promise((resolve, reject) => {
        const waiter = { n, resolve };
        socketWaiters.push(waiter);
        setTimeout(() => {
          const at = socketWaiters.indexOf(waiter);
          if (at >= 0) {
            socketWaiters.splice(at, 1);
            reject(new Error(`no socket number ${n} within ${timeoutMs} ms`));
          }
        }, timeoutMs);
      });
    },
    iotSockets: () => [...iotRecords],
    waitForIotSocket(n = iotRecords.length + 1, timeoutMs = 3000) {
      if (iotRecords.length >= n) return Promise.resolve(iotRecords[n - 1]);
      return new Promise((resolve, reject) => {
        const waiter = { n, resolve };
        iotWaiters.push(waiter);
        setTimeout(() => {
          const at = iotWaiters.indexOf(waiter);
          if (at >= 0) {
            iotWaiters.splice(at, 1);
            reject(new Error(`no IoT socket number ${n} within ${timeoutMs} ms`));
          }
        }, timeoutMs);
      });
    },
    pushIot(message, kind) {
      for (const record of iotRecords) {
        if (record.open && (kind === undefined || record.kind === kind)) record.send(message);
      }
    },
    iotGreeting: null,
    notify(message, profileId) {
      for (const record of socketRecords) {
        if (record.open && (profileId === undefined || record.profileId === profileId))
          record.send(message);
      }
    },
    refuseUpgrades(flag) {
      refusing = flag;
    },
    get refusedUpgrades() {
      return refusedUpgrades;
    },
    setOffline(flag) {
      offline = flag;
      // Open HTTP connections stay: their next request is dropped like any other.
      if (flag) for (const client of wss.clients) client.terminate();
    },
    get offline() {
      return offline;
    },
    async outage(ms) {
      unreachableUntil = Date.now() + ms;
      for (const client of wss.clients) client.terminate();
      for (const socket of openConnections) socket.destroy();
      await sleep(ms);
    },
    async stop() {
      for (const client of wss.clients) client.terminate();
      wss.close();
      for (const socket of openConnections) socket.destroy();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };

  installAuthRoutes(box);
  installQuickRoutes(box);
  installMiscRoutes(box);
  installFileRoutes(box);
  installVoiceRoutes(box);
  installOrganiserRoutes(box);
  installChatRoutes(box);
  installStudioRoutes(box);
  installDesktopRoutes(box);
  installSettingsRoutes(box);
  installHomeRoutes(box);
  installAgentRoutes(box);
  installIntegrationRoutes(box);
  installWhatsAppRoutes(box);
  installBusinessRoutes(box);
  installUpdateRoutes(box);
  installMetricsRoutes(box);
  installPreferenceRoutes(box);
  installNightlyReportRoutes(box);
  installApiKeyRoutes(box);
  installSmartHomeRoutes(box);
  installOnboardingLearningRoutes(box);
  // Last, so that its registration takes the place of the shell's.
  installOnboardingRoutes(box);
  return box;
}

/** The claims of the request's bearer token, or the 401 answer the box gives without one. */
export function requireUser(ctx: RequestContext): AccessClaims | Answer {
  if (!ctx.auth || ctx.auth.kind !== "user") {
    return { status: 401, body: detail.text("Not authenticated") };
  }
  if (ctx.auth.dev && ctx.box.state.blockedDevices.has(ctx.auth.dev)) {
    return { status: 403, body: detail.coded("device_blocked", "Este dispositivo fue bloqueado") };
  }
  return ctx.auth;
}

export function isAnswer(value: AccessClaims | Answer): value is Answer {
  return !("sub" in value);
}
