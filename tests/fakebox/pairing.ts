// The fake pairing service: its own origin on 127.0.0.1, "/claim" and "/health" as the real one
// speaks them, with the codes it knows, scripted answers for the tests (a status with its
// `detail`, "Retry-After", a delay, a body that is not JSON, silence) and a log of every claim.
// The log keeps what the page sent; the answers it gave out, set-up keys included, are not logged.
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo, Socket } from "node:net";

/** What a redeemed code answers: the box's addresses and the mesh's enrolment. */
export interface FakeClaimAnswer {
  api_base?: string;
  lan_api_base?: string;
  management_url?: string;
  setup_key?: string;
}

export interface ClaimStep {
  status?: number;
  /** The JSON body's `detail`. */
  detail?: string;
  /** A whole JSON body instead of the code's answer or a `detail`. */
  body?: unknown;
  /** A body sent as it is, not as JSON. */
  raw?: string;
  retryAfter?: string;
  /** Wait this long before answering. */
  delayMs?: number;
  /** Never answer: the connection stays open until the service stops. */
  silent?: boolean;
}

export interface LoggedClaim {
  pairing_code: unknown;
  device_name: unknown;
  contentType: string;
  status: number | "silent";
}

export interface FakePairingService {
  readonly url: string;
  readonly port: number;
  /** The codes the service redeems, each with its answer. */
  readonly codes: Map<string, FakeClaimAnswer>;
  /** Answers the next claims with these steps, one step per claim. */
  script(...steps: ClaimStep[]): void;
  readonly claims: LoggedClaim[];
  readonly healthChecks: number;
  stop(): Promise<void>;
}

/** The code `make run` and the real-program suite redeem. */
export const DEMO_CODE = "VLM1-DEMO-2024";

/**
 * The demo code's answer: the given box as the home network's address, and a mesh address where
 * nobody listens (another loopback address), so only the home network reaches it.
 */
export function demoClaimAnswer(boxUrl: string): FakeClaimAnswer {
  const { port } = new URL(boxUrl);
  return {
    api_base: `http://127.0.0.2:${port}`,
    lan_api_base: boxUrl,
    management_url: "https://gestion.malla.invalid",
    setup_key: "CLAVE-DEMO-0000-NO-VALE",
  };
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    req.on("data", (chunk: Buffer) => chunks.push(chunk));
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
  });
}

function cors(req: IncomingMessage): Record<string, string> {
  const origin = req.headers.origin;
  if (!origin) return {};
  return {
    "Access-Control-Allow-Origin": origin,
    "Access-Control-Expose-Headers": "Retry-After",
    Vary: "Origin",
  };
}

export async function startPairingService(
  options: { port?: number } = {},
): Promise<FakePairingService> {
  const codes = new Map<string, FakeClaimAnswer>();
  const steps: ClaimStep[] = [];
  const claims: LoggedClaim[] = [];
  const sockets = new Set<Socket>();
  let healthChecks = 0;

  function answer(res: ServerResponse, req: IncomingMessage, status: number, body: unknown) {
    res
      .writeHead(status, {
        ...cors(req),
        "Content-Type": "application/json",
        "Cache-Control": "no-store",
      })
      .end(JSON.stringify(body));
  }

  async function claim(req: IncomingMessage, res: ServerResponse) {
    const text = await readBody(req);
    let sent: Record<string, unknown> = {};
    try {
      const parsed: unknown = JSON.parse(text);
      if (parsed && typeof parsed === "object") sent = parsed as Record<string, unknown>;
    } catch {
      // A body that is not JSON is logged as empty and refused below.
    }
    const entry: LoggedClaim = {
      pairing_code: sent.pairing_code,
      device_name: sent.device_name,
      contentType: String(req.headers["content-type"] ?? ""),
      status: 0,
    };
    claims.push(entry);
    const step = steps.shift();
    if (step?.silent) {
      entry.status = "silent";
      return;
    }
    if (step?.delayMs) await sleep(step.delayMs);
    if (step && (step.status !== undefined || step.raw !== undefined || step.body !== undefined)) {
      const status = step.status ?? 200;
      entry.status = status;
      const headers: Record<string, string> = { ...cors(req) };
      if (step.retryAfter !== undefined) headers["Retry-After"] = step.retryAfter;
      if (step.raw !== undefined) {
        res.writeHead(status, { ...headers, "Content-Type": "text/html" }).end(step.raw);
        return;
      }
      const body = step.body ?? (step.detail !== undefined ? { detail: step.detail } : {});
      res
        .writeHead(status, { ...headers, "Content-Type": "application/json" })
        .end(JSON.stringify(body));
      return;
    }
    const known = typeof sent.pairing_code === "string" ? codes.get(sent.pairing_code) : undefined;
    if (!known) {
      entry.status = 404;
      answer(res, req, 404, { detail: "Código no encontrado" });
      return;
    }
    entry.status = 200;
    answer(res, req, 200, known);
  }

  async function handle(req: IncomingMessage, res: ServerResponse) {
    const path = new URL(req.url ?? "/", "http://127.0.0.1").pathname;
    const method = (req.method ?? "GET").toUpperCase();
    if (method === "OPTIONS") {
      res
        .writeHead(204, {
          ...cors(req),
          "Access-Control-Allow-Methods": "GET, POST",
          "Access-Control-Allow-Headers": "content-type, accept",
          "Access-Control-Max-Age": "600",
        })
        .end();
      return;
    }
    if (method === "POST" && path === "/claim") return claim(req, res);
    if (method === "GET" && path === "/health") {
      healthChecks += 1;
      answer(res, req, 200, { status: "ok" });
      return;
    }
    answer(res, req, 404, { detail: "Not Found" });
  }

  const server = createServer((req, res) => {
    handle(req, res).catch(() => res.destroy());
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise<void>((resolve) => server.listen(options.port ?? 0, "127.0.0.1", resolve));
  const port = (server.address() as AddressInfo).port;
  return {
    url: `http://127.0.0.1:${port}`,
    port,
    codes,
    script: (...more) => void steps.push(...more),
    claims,
    get healthChecks() {
      return healthChecks;
    },
    async stop() {
      for (const socket of sockets) socket.destroy();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
