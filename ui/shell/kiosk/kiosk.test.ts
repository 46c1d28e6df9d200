import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { detail, startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { readSession, writeSession } from "../../platform";

type Kiosk = typeof import("./index");
type Client = typeof import("../client");

let box: FakeBox;
let other: FakeBox;
let kiosk: Kiosk;
let client: Client;

beforeEach(async () => {
  [box, other] = await Promise.all([startFakeBox(), startFakeBox()]);
  vi.resetModules();
  window.sessionStorage.clear();
  client = await import("../client");
  kiosk = await import("./index");
  client.setMeshBase(box.url);
});

afterEach(async () => {
  vi.useRealTimers();
  await Promise.all([box.stop(), other.stop()]);
});

describe("kiosk token", () => {
  it("is asked for once by parallel callers and kept in session storage", async () => {
    const [a, b] = await Promise.all([kiosk.ensureKioskToken(), kiosk.ensureKioskToken()]);
    expect(a).toBe(b);
    expect(box.requests("POST", "quick/session")).toHaveLength(1);
    expect(box.requests("POST", "quick/session")[0].headers.authorization).toBeUndefined();
    expect(readSession("_kt")).toBe(a);
    expect(Number(readSession("_kt_exp"))).toBeGreaterThan(Date.now() + 590_000);
    expect(readSession("_kt_id")).toMatch(/^k_/);
  });

  it.each([
    [61_000, 0],
    [59_000, 1],
  ])("stored with %i ms left makes %i new request", async (left, requests) => {
    writeSession("_kt", "kept-token");
    writeSession("_kt_exp", String(Date.now() + left));
    const token = await kiosk.ensureKioskToken();
    expect(box.requests("POST", "quick/session")).toHaveLength(requests);
    expect(token === "kept-token").toBe(requests === 0);
  });

  it.each([
    ["a text detail", { status: 503, body: detail.text("Kiosko apagado") }, "Kiosko apagado"],
    ["a coded detail", { status: 403, body: detail.coded("off", "Sin kiosko") }, "Sin kiosko"],
    ["no body", { status: 500 }, "Internal Server Error"],
  ])("fails with the box's words for %s", async (_, answer, text) => {
    box.script("POST", "quick/session", answer, answer);
    await expect(kiosk.ensureKioskToken()).rejects.toThrow(`Quick session failed: ${text}`);
    await expect(kiosk.quickGetSession()).rejects.toThrow(new Error(text));
  });
});

describe("kioskRequest and kioskFetch", () => {
  it("renews the token once after a 401 and hands a second 401 back", async () => {
    box.script("GET", "quick/scenes", { status: 401 });
    await expect(kiosk.quickListScenes()).resolves.toEqual([{ id: "sc-noche", name: "Noche" }]);
    expect(box.requests("POST", "quick/session")).toHaveLength(2);
    const [first, second] = box.requests("GET", "quick/scenes");
    expect(first.headers.authorization).not.toBe(second.headers.authorization);

    box.script("GET", "quick/devices", { status: 401 }, { status: 401 });
    const response = await kiosk.kioskRequest("quick/devices");
    expect(response.status).toBe(401);
    expect(box.requests("GET", "quick/devices")).toHaveLength(2);
  });

  it("sends the kiosk token to the box's origin only", async () => {
    await kiosk.kioskFetch(`${other.url}/api/v1/health/live`);
    expect(other.requests("GET", "health/live")[0].headers.authorization).toBeUndefined();
    await kiosk.kioskFetch(`${box.url}/api/v1/health/live`);
    expect(box.requests("GET", "health/live")[0].headers.authorization).toMatch(/^Bearer /);
  });

  it("adds the JSON content type as each form asks", async () => {
    await kiosk.kioskRequest("quick/iot/control", {
      method: "POST",
      body: new TextEncoder().encode("{}"),
    });
    await kiosk.kioskFetch(client.apiUrl("quick/iot/control"), {
      method: "POST",
      body: new TextEncoder().encode("{}"),
    });
    await kiosk.kioskFetch(client.apiUrl("quick/iot/control"), { method: "POST", body: "{}" });
    const types = box.requests("POST", "quick/iot/control").map((r) => r.headers["content-type"]);
    expect(types).toEqual(["application/json", undefined, "application/json"]);
  });

  it("reads a failure's detail in the quick operations", async () => {
    box.script("GET", "quick/context", { status: 422, body: detail.list("Falta el kiosko") });
    await expect(kiosk.quickGetContext()).rejects.toThrow("Falta el kiosko");
  });
});

describe("quickChatStream", () => {
  it("delivers whole lines across chunk cuts, the last one without its line feed", async () => {
    const payload = Buffer.from('{"type":"text","text":"canción"}\n\n{"type":"done"}');
    const cut = payload.indexOf("ó") + 1; // inside the two bytes of "ó"
    box.script("POST", "quick/chat/stream", {
      chunks: [payload.subarray(0, 5), payload.subarray(5, cut), payload.subarray(cut)],
      chunkDelayMs: 10,
    });
    const lines: string[] = [];
    await expect(kiosk.quickChatStream("hola", false, (l) => lines.push(l))).resolves.toBe("done");
    expect(lines.map((l) => JSON.parse(l))).toEqual([
      { type: "text", text: "canción" },
      { type: "done" },
    ]);
    const [sent] = box.requests("POST", "quick/chat/stream");
    expect(sent.body).toMatchObject({ message: "hola", voice: false });
    expect((sent.body as { client_time: string }).client_time).toMatch(/Z$/);
  });

  it("fails with its own text when the stream cannot start", async () => {
    box.script("POST", "quick/chat/stream", { status: 423, body: detail.text("REM") });
    await expect(kiosk.quickChatStream("hola", false, () => undefined)).rejects.toThrow(
      "Quick chat failed",
    );
  });

  it("ends as an abort when the caller stops it", async () => {
    box.script("POST", "quick/chat/stream", {
      chunks: ['{"a":1}\n', '{"b":2}\n'],
      chunkDelayMs: 300,
    });
    const controller = new AbortController();
    const lines: string[] = [];
    const reading = kiosk.quickChatStream(
      "hola",
      false,
      (l) => {
        lines.push(l);
        controller.abort();
      },
      controller.signal,
    );
    await expect(reading).resolves.toBe("abort");
    expect(lines).toEqual(['{"a":1}']);
  });
});

describe("accessOrKioskToken", () => {
  it("prefers the signed-in token for the file operations", async () => {
    const reply = box.state.sessionReply("p-ana", null);
    await client.setSessionTokens(String(reply.access_token), String(reply.refresh_token));
    await expect(kiosk.quickExtractPdf("JVBE", "a.pdf")).resolves.toBe("PDF");
    expect(box.requests("POST", "quick/session")).toHaveLength(0);
    box.script("POST", "quick/render-pdf", { status: 500 });
    await expect(kiosk.quickRenderPdf("JVBE")).rejects.toThrow("No se pudo renderizar el PDF");
  });
});

describe("a kiosk session reply that is not one", () => {
  const session = { access_token: "kt-1", expires_in: 600, kiosk_id: "k_1" };
  it.each([
    ["no token", { expires_in: 600 }],
    ["an empty token", { ...session, access_token: "" }],
    ["a token that is not a text", { ...session, access_token: 42 }],
    ["no lifetime", { access_token: "kt-1" }],
    ["a lifetime as text", { ...session, expires_in: "600" }],
    ["a lifetime of zero", { ...session, expires_in: 0 }],
    ["a list", [session]],
    ["a text", "kt-1"],
  ])("with %s fails as a refusal and stores nothing", async (_, body) => {
    writeSession("_kt", "old-token");
    writeSession("_kt_exp", String(Date.now() + 10_000));
    box.script("POST", "quick/session", { body }, { body });
    await expect(kiosk.ensureKioskToken()).rejects.toThrow(/^Quick session failed: /);
    await expect(kiosk.quickGetSession()).rejects.toThrow();
    expect(readSession("_kt")).toBe("old-token");
    expect(readSession("_kt_exp")).not.toBe("NaN");
  });

  it("keeps a workspace's names only when they are texts", () => {
    expect(
      kiosk.readQuickSession({
        ...session,
        kiosk_id: 7,
        workspace: { name: 3, agent_name: "Vel" },
      }),
    ).toEqual({ access_token: "kt-1", expires_in: 600, workspace: { agent_name: "Vel" } });
  });
});
