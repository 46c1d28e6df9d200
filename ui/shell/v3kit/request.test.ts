import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { detail, startFakeBox, type FakeBox, type ScriptStep } from "../../../tests/fakebox";
import { clearSession, getAccessToken, setMeshBase, setSessionTokens } from "../client";
import { UNREACHABLE_TEXT, UNREADABLE_TEXT, V3RequestError, v3Read, v3Request } from "./request";

const ROUTE = "prueba/eco";
const METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE"] as const;
let box: FakeBox;

beforeEach(async () => {
  window.sessionStorage.clear();
  box = await startFakeBox();
  setMeshBase(box.url);
  // Echoes what arrived, so a test sees the method, the body and its type as the box got them.
  for (const method of METHODS) {
    box.route(method, ROUTE, (ctx) => ({
      body: {
        method: ctx.method,
        body: ctx.body ?? null,
        type: ctx.headers["content-type"] ?? null,
        auth: ctx.headers.authorization ?? null,
      },
    }));
  }
});

afterEach(async () => {
  await clearSession();
  setMeshBase("");
  await box.stop();
});

async function rejection(promise: Promise<unknown>): Promise<V3RequestError> {
  const error = await promise.then(
    () => new Error("resolved"),
    (failure: unknown) => failure,
  );
  expect(error).toBeInstanceOf(V3RequestError);
  return error as V3RequestError;
}

describe("v3Request", () => {
  it.each([
    ["no body", {}, "GET", null, null],
    ["a body", { body: { a: 1 } }, "POST", { a: 1 }, "application/json"],
    ["a method and a body", { metodo: "PUT", body: [1, 2] }, "PUT", [1, 2], "application/json"],
    ["a method alone", { metodo: "DELETE" }, "DELETE", null, null],
    ["a false body", { body: false }, "POST", false, "application/json"],
  ] as const)("sends %s as %s", async (_case, options, method, body, type) => {
    const reply = await v3Request(ROUTE, options);
    expect(reply).toMatchObject({ method, body, type });
  });

  it("joins a leading-slash path under the API root like any other", async () => {
    await v3Request(`/${ROUTE}`);
    expect(box.requests("GET", ROUTE)).toHaveLength(1);
  });

  it.each<[string, ScriptStep, number, string]>([
    [
      "a list detail",
      { status: 422, body: detail.list("Campo requerido") },
      422,
      "Campo requerido",
    ],
    [
      "a text detail",
      { status: 400, body: detail.text("Nombre repetido") },
      400,
      "Nombre repetido",
    ],
    ["a coded detail", { status: 403, body: detail.coded("forbidden", "No") }, 403, "Error 403"],
    ["an empty list detail", { status: 422, body: { detail: [] } }, 422, "Error 422"],
    ["no body", { status: 500 }, 500, "Error 500"],
    [
      "a body that is not JSON",
      {
        status: 502,
        chunks: ["<html>Bad gateway</html>"],
        headers: { "Content-Type": "text/html" },
      },
      502,
      "Error 502",
    ],
  ])("rejects %s with its own text", async (_case, step, status, text) => {
    box.script("GET", ROUTE, step);
    const error = await rejection(v3Request(ROUTE));
    expect([error.status, error.message]).toEqual([status, text]);
  });

  it.each<[string, ScriptStep, unknown]>([
    [
      "204 without parsing",
      { status: 204, headers: { "Content-Type": "application/json" } },
      undefined,
    ],
    [
      "JSON with a charset",
      { chunks: ['{"ok":true}'], headers: { "Content-Type": "application/json; charset=utf-8" } },
      { ok: true },
    ],
    [
      "plain text as text",
      { chunks: ['{"no":"json"}'], headers: { "Content-Type": "text/plain" } },
      '{"no":"json"}',
    ],
    [
      "an answer without a type as text",
      { chunks: ["hola"], headers: { "Content-Type": "" } },
      "hola",
    ],
  ])("gives %s", async (_case, step, value) => {
    box.script("GET", ROUTE, step);
    expect(await v3Request(ROUTE)).toEqual(value);
  });

  it("rejects a JSON answer that does not parse instead of giving nothing", async () => {
    box.script("GET", ROUTE, {
      chunks: ['{"a":'],
      headers: { "Content-Type": "application/json" },
    });
    const error = await rejection(v3Request(ROUTE));
    expect([error.status, error.message]).toEqual([200, UNREADABLE_TEXT]);
  });

  it("rejects in Spanish when no answer comes at all", async () => {
    box.script("GET", ROUTE, { abort: true });
    const error = await rejection(v3Request(ROUTE));
    expect([error.status, error.message]).toEqual([0, UNREACHABLE_TEXT]);
  });

  it("refreshes a refused token once and retries with the new one", async () => {
    const reply = box.state.sessionReply("p-ana", null);
    await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
    box.script("POST", ROUTE, { status: 401, body: detail.text("Token expired") });
    const answer = await v3Request<{ auth: string; body: unknown }>(ROUTE, { body: { n: 1 } });
    expect(box.requests("POST", "auth/refresh")).toHaveLength(1);
    expect(box.requests("POST", ROUTE)).toHaveLength(2);
    expect(answer?.auth).toBe(`Bearer ${getAccessToken()}`);
    expect(answer?.body).toEqual({ n: 1 });
  });
});

describe("v3Read", () => {
  // The shape a caller expects: `{ method }` as a text, else not this answer.
  const readMethod = (answer: unknown) =>
    answer &&
    typeof answer === "object" &&
    typeof (answer as { method?: unknown }).method === "string"
      ? { method: (answer as { method: string }).method }
      : null;

  it("gives what the caller's parser reads from the answer", async () => {
    expect(await v3Read(ROUTE, readMethod, { metodo: "PATCH" })).toEqual({ method: "PATCH" });
  });

  it.each<[string, ScriptStep]>([
    ["an object of another shape", { body: { access_token: "x" } }],
    ["a text answer", { chunks: ["hola"], headers: { "Content-Type": "text/plain" } }],
    ["no content", { status: 204 }],
  ])("rejects %s as unreadable, with its status", async (_case, step) => {
    box.script("GET", ROUTE, step);
    const error = await rejection(v3Read(ROUTE, readMethod));
    expect(error.message).toBe(UNREADABLE_TEXT);
    expect(error.status).toBe(step.status ?? 200);
  });

  it("keeps the box's own text for a refusal", async () => {
    box.script("GET", ROUTE, { status: 400, body: detail.text("Nombre repetido") });
    const error = await rejection(v3Read(ROUTE, readMethod));
    expect([error.status, error.message]).toEqual([400, "Nombre repetido"]);
  });
});
