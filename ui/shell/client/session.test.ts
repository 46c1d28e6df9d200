import { beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "../../../tests/fake-host";
import { fakeHostForTest } from "../../testing/fakeHost";
import { readSession, writeSession } from "../../platform";

type Session = typeof import("./session");

let host: FakeHost;
let session: Session;

beforeEach(async () => {
  vi.resetModules();
  window.sessionStorage.clear();
  host = fakeHostForTest();
  session = await import("./session");
});

describe("restoreSession", () => {
  it.each([
    ["null", null, null, null, false],
    ["an empty text", "", null, null, false],
    ["a text that is not JSON", "not json", null, null, true],
    ["an empty rt", '{"rt":"","ws":"ws-1"}', null, "ws-1", false],
    ["a valid text", '{"rt":"rt-1","ws":"ws-1"}', "rt-1", "ws-1", false],
    ["a null workspace", '{"rt":"rt-1","ws":null}', "rt-1", null, false],
  ])("from %s", async (_, credential, rt, ws, cleared) => {
    host.session = credential;
    await session.restoreSession();
    expect(session.getRefreshToken()).toBe(rt);
    expect(session.getWorkspaceId()).toBe(ws);
    expect(host.calls.some((c) => c.name === "session_clear")).toBe(cleared);
  });

  it("leaves a refresh token already in session storage alone", async () => {
    writeSession("_rt", "rt-tab");
    host.session = '{"rt":"rt-old","ws":null}';
    await session.restoreSession();
    expect(session.getRefreshToken()).toBe("rt-tab");
    expect(host.calls).toEqual([]);
  });
});

describe("the desktop mirror", () => {
  it("stores the compact session text and deletes it when the session ends", async () => {
    await session.setSessionTokens("access", 'rt"1');
    expect(host.session).toBe('{"rt":"rt\\"1","ws":null}');
    await session.setWorkspaceId("ws-9");
    expect(host.session).toBe('{"rt":"rt\\"1","ws":"ws-9"}');
    await session.clearSession();
    expect(host.session).toBeNull();
    expect(readSession("_rt")).toBeNull();
    expect(readSession("_ws")).toBeNull();
  });

  it("keeps the session in session storage when the host call fails", async () => {
    host.fail("session_store", "sin acceso al administrador de credenciales");
    await expect(session.setSessionTokens("a", "rt-2")).resolves.toBeUndefined();
    expect(readSession("_rt")).toBe("rt-2");
  });
});

describe("token helpers", () => {
  const jwt = (payload: object) =>
    `h.${btoa(JSON.stringify(payload)).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_")}.s`;

  it.each([
    [jwt({ exp: 1_900_000_000 }), 1_900_000_000],
    [jwt({ sub: "x" }), null],
    [jwt({ exp: "soon" }), null],
    ["not-a-jwt", null],
    ["a.%%%.b", null],
  ])("tokenExpiry(%s) is %s", (token, exp) => {
    expect(session.tokenExpiry(token)).toBe(exp);
  });

  it("hashes the refresh token as lower-case hex SHA-256", async () => {
    expect(await session.refreshTokenHash()).toBeNull();
    await session.setSessionTokens("a", "abc");
    expect(await session.refreshTokenHash()).toBe(
      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
    );
  });
});
