import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { detail, startFakeBox, type FakeBox, type ScriptStep } from "../../../tests/fakebox";
import { boxExchange, readReply, type BoxReply } from "./exchange";
import { getAccessToken, setSessionTokens } from "./session";
import { setMeshBase } from "./addresses";

const ROUTE = "exchange/probe";
const html = (status: number): ScriptStep => ({
  status,
  chunks: ["<html><body>Bad gateway</body></html>"],
  headers: { "Content-Type": "text/html" },
});

let box: FakeBox;

beforeEach(async () => {
  window.localStorage.clear();
  box = await startFakeBox();
  setMeshBase(box.url);
});

afterEach(async () => {
  await box.stop();
});

describe("boxExchange", () => {
  it.each<[string, ScriptStep, BoxReply]>([
    ["a JSON answer", { body: { n: 1 } }, { ok: true, status: 200, value: { n: 1 } }],
    ["an empty body", { status: 200 }, { ok: true, status: 200, value: null }],
    ["no content", { status: 204 }, { ok: true, status: 204, value: null }],
    [
      "a text that is not JSON",
      { chunks: ["hola"], headers: { "Content-Type": "text/plain" } },
      { ok: false, kind: "unreadable", status: 200, raw: "hola" },
    ],
    [
      "an HTML page with 200",
      html(200),
      {
        ok: false,
        kind: "unreadable",
        status: 200,
        raw: "<html><body>Bad gateway</body></html>",
      },
    ],
    [
      "an HTML page with 502",
      html(502),
      {
        ok: false,
        kind: "refused",
        status: 502,
        body: null,
        raw: "<html><body>Bad gateway</body></html>",
      },
    ],
    [
      "a refusal with its detail",
      { status: 409, body: detail.text("Ya existe") },
      {
        ok: false,
        kind: "refused",
        status: 409,
        body: { detail: "Ya existe" },
        raw: '{"detail":"Ya existe"}',
      },
    ],
    ["a dropped connection", { abort: true }, { ok: false, kind: "unreachable", status: 0 }],
  ])("gives %s as a value", async (_case, step, reply) => {
    box.script("GET", ROUTE, step);
    expect(await boxExchange(ROUTE)).toEqual(reply);
  });

  it("gives an abort on the way as aborted, not as a lost box", async () => {
    box.script("GET", ROUTE, { delayMs: 2_000, body: { late: true } });
    const controller = new AbortController();
    const pending = boxExchange(ROUTE, { signal: controller.signal });
    setTimeout(() => controller.abort(), 20);
    expect(await pending).toEqual({ ok: false, kind: "aborted", status: 0 });
  });

  it("gives a box that is not there as unreachable", async () => {
    await box.stop();
    expect(await boxExchange(ROUTE)).toEqual({ ok: false, kind: "unreachable", status: 0 });
    box = await startFakeBox();
  });

  it("renews a refused token once and gives the second 401 to the caller", async () => {
    const reply = box.state.sessionReply("p-ana", null);
    await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
    box.script("GET", ROUTE, { status: 401 }, { body: { again: true } });
    expect(await boxExchange(ROUTE)).toEqual({ ok: true, status: 200, value: { again: true } });
    expect(box.requests("GET", ROUTE).map((r) => r.headers.authorization)).toEqual([
      `Bearer ${String(reply.access_token)}`,
      `Bearer ${getAccessToken()}`,
    ]);

    box.scriptAlways("GET", ROUTE, { status: 401, body: detail.text("Token expired") });
    const refused = await boxExchange(ROUTE);
    expect(refused).toMatchObject({ ok: false, kind: "refused", status: 401 });
    expect(box.requests("POST", "auth/refresh")).toHaveLength(2);
  });

  it.each<[string, Parameters<typeof boxExchange>[1], string, string | undefined]>([
    ["a JSON body as POST", { body: { a: 1 } }, "POST", "application/json"],
    ["a form without a type of its own", { form: new FormData() }, "POST", "multipart"],
    [
      "a bare GET with the caller's headers",
      { headers: { "Content-Type": "application/json" } },
      "GET",
      "application/json",
    ],
    ["the caller's method", { method: "DELETE" }, "DELETE", undefined],
  ])("sends %s", async (_case, call, method, type) => {
    box.script(method, ROUTE, { status: 204 });
    await boxExchange(ROUTE, call);
    const [sent] = box.requests(method, ROUTE);
    if (type === undefined) expect(sent.headers["content-type"]).toBeUndefined();
    else expect(sent.headers["content-type"]).toContain(type);
  });

  it("reads a typed answer as JSON only when its type says so, and then it must parse", async () => {
    box.script(
      "GET",
      ROUTE,
      { chunks: ['{"a":1}'], headers: { "Content-Type": "text/plain" } },
      { chunks: ['{"a":'], headers: { "Content-Type": "application/json" } },
    );
    expect(await boxExchange(ROUTE, { answer: "typed" })).toEqual({
      ok: true,
      status: 200,
      value: '{"a":1}',
    });
    expect(await boxExchange(ROUTE, { answer: "typed" })).toMatchObject({
      ok: false,
      kind: "unreadable",
    });
  });
});

describe("readReply", () => {
  const count = (value: unknown) =>
    value && typeof value === "object" && typeof (value as { n?: unknown }).n === "number"
      ? (value as { n: number }).n
      : null;

  it.each<[string, BoxReply, BoxReply<number>]>([
    [
      "reads the shape",
      { ok: true, status: 200, value: { n: 3 } },
      { ok: true, status: 200, value: 3 },
    ],
    [
      "fails another shape as unreadable",
      { ok: true, status: 200, value: [] },
      { ok: false, kind: "unreadable", status: 200, raw: "" },
    ],
    [
      "keeps a failure",
      { ok: false, kind: "unreachable", status: 0 },
      { ok: false, kind: "unreachable", status: 0 },
    ],
  ])("%s", (_case, reply, read) => {
    expect(readReply(reply, count)).toEqual(read);
  });
});
