import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { detail, startFakeBox, type FakeBox } from "../../../tests/fakebox";
import type { FakeHost } from "../../../tests/fake-host";
import { fakeHostForTest } from "../../testing/fakeHost";
import { readSession } from "../../platform";

type Client = typeof import("./index");

let box: FakeBox;
let other: FakeBox;
let client: Client;
let host: FakeHost;

async function freshClient(): Promise<Client> {
  vi.resetModules();
  window.localStorage.clear();
  window.sessionStorage.clear();
  const loaded = await import("./index");
  loaded.setMeshBase(box.url);
  return loaded;
}

async function signIn(profileId = "p-ana") {
  const reply = box.state.sessionReply(profileId, null);
  await client.setSessionTokens(String(reply.access_token), String(reply.refresh_token));
  return reply;
}

beforeEach(async () => {
  [box, other] = await Promise.all([startFakeBox(), startFakeBox()]);
  client = await freshClient();
});

afterEach(async () => {
  await Promise.all([box.stop(), other.stop()]);
});

describe("apiFetch", () => {
  it("sends three parallel calls that meet 401 again after one shared refresh", async () => {
    await signIn();
    box.script("GET", "auth/profiles", { status: 401 }, { status: 401 }, { status: 401 });
    const url = client.apiUrl("auth/profiles");
    const answers = await Promise.all([1, 2, 3].map(() => client.apiFetch(url)));
    expect(answers.map((r) => r.status)).toEqual([200, 200, 200]);
    expect(box.requests("POST", "auth/refresh")).toHaveLength(1);
    const sent = box.requests("GET", "auth/profiles");
    expect(sent).toHaveLength(6);
    const retried = sent.slice(3).map((r) => r.headers.authorization);
    expect(new Set(retried)).toEqual(new Set([`Bearer ${client.getAccessToken()}`]));
  });

  it("returns a second 401 to the caller without another retry", async () => {
    await signIn();
    box.scriptAlways("GET", "auth/profiles", { status: 401 });
    const response = await client.apiFetch(client.apiUrl("auth/profiles"));
    expect(response.status).toBe(401);
    expect(box.requests("GET", "auth/profiles")).toHaveLength(2);
  });

  it("puts no token or workspace on a URL of another origin", async () => {
    await signIn();
    await client.setWorkspaceId("ws-casa");
    await client.apiFetch(`${other.url}/api/v1/auth/profiles`, {
      headers: { ...(await client.deviceHeaders()), Accept: "application/json" },
    });
    const [sent] = other.requests("GET", "auth/profiles");
    expect(sent.headers.authorization).toBeUndefined();
    expect(sent.headers["x-workspace-id"]).toBeUndefined();
    expect(sent.headers["x-device-id"]).toBeUndefined();
    expect(sent.headers.accept).toBe("application/json");
    await client.apiFetch(client.apiUrl("auth/profiles"));
    const [own] = box.requests("GET", "auth/profiles");
    expect(own.headers.authorization).toMatch(/^Bearer /);
    expect(own.headers["x-workspace-id"]).toBe("ws-casa");
  });

  it.each([
    ["inside detail", detail.coded("device_blocked", "bloqueado"), true],
    ["at the top level", { code: "device_blocked", detail: "bloqueado" }, true],
    ["another code", detail.coded("forbidden", "no"), false],
    ["an unreadable body", undefined, false],
  ])("a 403 with %s signs out: %s", async (_, body, signedOut) => {
    await signIn();
    const loggedOut = vi.fn();
    client.setOnLoggedOut(loggedOut);
    box.script("GET", "nce/status", { status: 403, body });
    const response = await client.apiFetch(client.apiUrl("nce/status"));
    expect(response.status).toBe(403);
    expect(loggedOut).toHaveBeenCalledTimes(signedOut ? 1 : 0);
    expect(client.getRefreshToken() === null).toBe(signedOut);
  });

  it("does not send a stream body twice", async () => {
    await signIn();
    box.script("POST", "quick/extract-pdf", { status: 401 });
    const body = new ReadableStream({
      start(c) {
        c.enqueue(new TextEncoder().encode("{}"));
        c.close();
      },
    });
    const response = await client.apiFetch(client.apiUrl("quick/extract-pdf"), {
      method: "POST",
      body,
      duplex: "half",
    } as RequestInit);
    expect(response.status).toBe(401);
    expect(box.requests("POST", "auth/refresh")).toHaveLength(0);
  });
});

describe("refreshSession", () => {
  it("keeps the tokens when the box answers 500 and clears them on 401", async () => {
    host = fakeHostForTest();
    client = await freshClient();
    await signIn();
    const before = client.getRefreshToken();
    box.script("POST", "auth/refresh", { status: 500 }, { status: 401 });
    await expect(client.refreshSession()).resolves.toEqual({ ok: false, status: 500 });
    expect(client.getRefreshToken()).toBe(before);
    expect(host.calls.some((c) => c.name === "session_clear")).toBe(false);
    await expect(client.refreshSession()).resolves.toEqual({ ok: false, status: 401 });
    expect(client.getRefreshToken()).toBeNull();
    expect(readSession("_rt")).toBeNull();
    expect(host.calls.at(-1)?.name).toBe("session_clear");
  });

  it("keeps everything on a network failure (status 0)", async () => {
    const reply = await signIn();
    box.script("POST", "auth/refresh", { abort: true });
    await expect(client.refreshSession()).resolves.toEqual({ ok: false, status: 0 });
    expect(client.getAccessToken()).toBe(reply.access_token);
  });

  it("stores a rotated refresh token in the host as exactly the session text", async () => {
    host = fakeHostForTest();
    client = await freshClient();
    client.setRefreshRotation(true);
    const first = await signIn();
    await client.setWorkspaceId("ws-casa");
    const result = await client.refreshSession();
    expect(result.ok).toBe(true);
    const [sent] = box.requests("POST", "auth/refresh");
    expect(sent.headers["x-refresh-rotation"]).toBe("1");
    expect(sent.headers["x-device-platform"]).toBe("desktop");
    const rotated = client.getRefreshToken();
    expect(rotated).not.toBe(first.refresh_token);
    expect(host.session).toBe(`{"rt":"${rotated}","ws":"ws-casa"}`);
    // The old token was rotated away: the box refuses it now.
    expect(box.state.refreshTokens.get(String(first.refresh_token))?.valid).toBe(false);
  });

  it("asks for no rotation in a plain browser", async () => {
    client.setRefreshRotation(true);
    const first = await signIn();
    await client.refreshSession();
    const [sent] = box.requests("POST", "auth/refresh");
    expect(sent.headers["x-refresh-rotation"]).toBeUndefined();
    expect(sent.headers["x-device-platform"]).toBe("web");
    expect(client.getRefreshToken()).toBe(first.refresh_token);
  });

  it("gives 401 without a request when there is no refresh token", async () => {
    await expect(client.refreshSession()).resolves.toEqual({ ok: false, status: 401 });
    expect(box.requests("POST", "auth/refresh")).toHaveLength(0);
  });
});

describe("fetchWithTimeout", () => {
  it("fails with the time-out text when the box is slower than the limit", async () => {
    box.script("GET", "health/live", { delayMs: 300, passthrough: true });
    await expect(
      client.fetchWithTimeout(client.apiUrl("health/live"), { timeout: 50 }),
    ).rejects.toThrow("Tiempo de espera agotado. Verifica tu conexión.");
  });

  it("passes other errors through", async () => {
    box.script("GET", "health/live", { abort: true });
    const error = await client
      .fetchWithTimeout(client.apiUrl("health/live"))
      .catch((e: unknown) => e);
    expect(String(error)).not.toContain("Tiempo de espera");
  });
});
