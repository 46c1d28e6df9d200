import "fake-indexeddb/auto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { detail, startFakeBox, type FakeBox } from "../../../tests/fakebox";
import type { FakeHost } from "../../../tests/fake-host";
import { fakeHostForTest } from "../../testing/fakeHost";
import { manualTimers } from "../../testing/manualTimers";
import { readSession, readStorage } from "../../platform";

type Client = typeof import("./index");

let box: FakeBox;
let client: Client;
let timers: ReturnType<typeof manualTimers>;
let host: FakeHost | null = null;

async function setup(options: { desktop?: boolean; credential?: string; now?: () => number } = {}) {
  vi.resetModules();
  window.localStorage.clear();
  window.sessionStorage.clear();
  host = null;
  if (options.desktop) {
    host = fakeHostForTest();
    host.session = options.credential ?? null;
  }
  client = await import("./index");
  client.setMeshBase(box.url);
  timers = manualTimers();
  return new client.AuthController({ timers, now: options.now });
}

beforeEach(async () => {
  box = await startFakeBox();
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(async () => {
  vi.restoreAllMocks();
  await box.stop();
});

describe("boot", () => {
  it("tries the status three times, 2 s apart, then shows the connection error", async () => {
    const auth = await setup();
    box.scriptAlways("GET", "auth/status", { status: 502 });
    await auth.checkSystemStatus();
    timers.fire(2000);
    await vi.waitFor(() => expect(timers.delays()).toEqual([2000]));
    timers.fire(2000);
    await vi.waitFor(() => expect(auth.getState().connectionError).toBe(true));
    expect(auth.getState().isLoading).toBe(false);
    // The address probe of the first try, then the three tries themselves.
    expect(box.requests("GET", "auth/status")).toHaveLength(4);
    expect(console.warn).toHaveBeenCalledWith(
      "Auth: System status check attempt 3 failed:",
      "Error: Status check failed: 502",
    );
  });

  it("recovers on the third try after two failed status calls", async () => {
    const auth = await setup();
    // The first answer goes to the address probe; the two tries after it fail.
    box.script("GET", "auth/status", { status: 500 }, { status: 500 }, { abort: true });
    await auth.checkSystemStatus();
    timers.fire(2000);
    await vi.waitFor(() => expect(box.requests("GET", "auth/status")).toHaveLength(3));
    await vi.waitFor(() => expect(timers.delays()).toEqual([2000]));
    timers.fire(2000);
    await vi.waitFor(() => expect(auth.getState().isLoading).toBe(false));
    expect(auth.getState()).toMatchObject({
      systemInitialized: true,
      isAuthenticated: false,
      connectionError: false,
      agentName: "Velmora",
    });
    expect(auth.getState().profiles.map((p) => p.name)).toEqual(["Ana", "Luis", "Sofía"]);
  });

  it("signs in from the host credential after a restart and arms the refresh timer", async () => {
    const rt = box.state.issueRefresh("p-ana", null);
    const auth = await setup({ desktop: true, credential: `{"rt":"${rt}","ws":"ws-casa"}` });
    await auth.checkSystemStatus();
    expect(auth.getState()).toMatchObject({
      isAuthenticated: true,
      profile: { id: "p-ana" },
      workspace: { id: "ws-casa" },
      iotSetupPending: false,
    });
    // 15 min tokens: renewed 2 min before they expire.
    expect(timers.delays()).toHaveLength(1);
    expect(timers.delays()[0]).toBeGreaterThan(12 * 60_000 - 2000);
    expect(timers.delays()[0]).toBeLessThanOrEqual(13 * 60_000);
  });

  it("retries a boot refresh lost to the network once before showing the login", async () => {
    const rt = box.state.issueRefresh("p-ana", null);
    const auth = await setup({ desktop: true, credential: `{"rt":"${rt}","ws":null}` });
    box.script("POST", "auth/refresh", { abort: true });
    const booting = auth.checkSystemStatus();
    await vi.waitFor(() => expect(timers.delays()).toEqual([2000]));
    timers.fire(2000);
    await booting;
    expect(auth.getState().isAuthenticated).toBe(true);
    expect(box.requests("POST", "auth/refresh")).toHaveLength(2);
  });

  it("clears the session and the trusted device when the box is not set up", async () => {
    const auth = await setup({ desktop: true, credential: '{"rt":"rt-x","ws":null}' });
    await client.setTrustToken("dt", "2999-01-01");
    box.state.initialized = false;
    await auth.checkSystemStatus();
    expect(auth.getState()).toMatchObject({ systemInitialized: false, isLoading: false });
    expect(readStorage("_dt")).toBeNull();
    expect(host?.session).toBeNull();
  });
});

describe("sign-in", () => {
  it("keeps no token while the second factor is pending, then trusts the device", async () => {
    box.state.profiles[0].twoFactor = true;
    const auth = await setup();
    const reply = await auth.loginAdmin("admin123");
    expect(reply.requires_2fa).toBe(true);
    expect(client.getAccessToken()).toBeNull();
    expect(readSession("_rt")).toBeNull();
    await expect(auth.verify2FA(String(reply.totp_token), "000000", true)).rejects.toThrow(
      "Código 2FA incorrecto",
    );
    await auth.verify2FA(String(reply.totp_token), "123456", true);
    expect(auth.getState()).toMatchObject({ isAuthenticated: true, profile: { id: "p-ana" } });
    await expect(client.getTrustToken()).resolves.toMatch(/^dt_/);
    // The next login presents the trust and skips the code.
    const again = await auth.loginAdmin("admin123");
    expect(again.requires_2fa).toBeUndefined();
    expect(box.requests("POST", "auth/login/admin")[1].headers["x-device-trust"]).toMatch(/^dt_/);
  });

  it.each([
    [
      "a wrong password",
      () => ({ status: 401, body: detail.text("Contraseña incorrecta") }),
      "Contraseña incorrecta",
    ],
    [
      "a coded detail",
      () => ({ status: 429, body: detail.coded("rate", "Demasiados intentos") }),
      "Demasiados intentos",
    ],
    [
      "a list detail",
      () => ({ status: 422, body: detail.list("Falta la contraseña") }),
      "Falta la contraseña",
    ],
    ["no detail", () => ({ status: 500 }), "Contraseña incorrecta"],
    ["a box not set up", () => ({ status: 404 }), "Sistema no inicializado"],
  ])("a password login refused with %s says what the box said", async (_, answer, text) => {
    const auth = await setup();
    box.script("POST", "auth/login/admin", answer());
    await expect(auth.loginAdmin("x")).rejects.toThrow(text);
  });

  it.each([
    [
      "an administrator on a business box",
      "business",
      "admin123",
      null,
      { businessSetupPending: true },
    ],
    ["an administrator on a home box", "home", "admin123", null, { iotSetupPending: true }],
    ["an operator on a business box", "business", null, "p-luis", { businessSetupPending: false }],
  ] as const)(
    "gives %s that signs in the set-up the box's status left pending, once",
    async (_, useCase, password, pinProfile, pending) => {
      box.state.useCase = useCase;
      box.state.businessSetupComplete = false;
      box.state.iotSetupComplete = false;
      const auth = await setup();
      await auth.checkSystemStatus();
      expect(auth.getState().isAuthenticated).toBe(false);
      if (password) await auth.loginAdmin(password);
      else await auth.loginPin(String(pinProfile), "1234");
      expect(auth.getState()).toMatchObject(pending);
      // Marked done, the next sign-in of the same run does not bring it back.
      auth.markBusinessSetupComplete();
      auth.markIoTSetupComplete();
      await auth.logout();
      if (password) await auth.loginAdmin(password);
      else await auth.loginPin(String(pinProfile), "1234");
      expect(auth.getState()).toMatchObject({
        iotSetupPending: false,
        businessSetupPending: false,
      });
    },
  );

  it("sends the device headers with a PIN login", async () => {
    const auth = await setup();
    await auth.loginPin("p-luis", "1234");
    const [sent] = box.requests("POST", "auth/login/pin");
    expect(sent.headers["x-device-id"]).toMatch(/^[0-9a-f-]{36}$/);
    expect(sent.headers["x-device-platform"]).toBe("web");
    expect(sent.headers["x-device-name"]).toBeUndefined();
    expect(auth.getState().profile?.id).toBe("p-luis");
  });

  it("leaves the session as it is when a switch asks for a second factor", async () => {
    const auth = await setup();
    await auth.loginPin("p-luis", "1234");
    box.state.profiles[0].twoFactor = true;
    const before = client.getAccessToken();
    const reply = await auth.switchProfile("p-ana", "password", "admin123");
    expect(reply.requires_2fa).toBe(true);
    expect(client.getAccessToken()).toBe(before);
    expect(auth.getState().profile?.id).toBe("p-luis");
  });
});

describe("refresh timer", () => {
  it.each([
    [600, 480_000],
    [60, 5_000],
    [-30, 5_000],
  ])("a token expiring in %i s is renewed after %i ms", (seconds, delay) => {
    const now = 1_700_000_000_000;
    expect(client.refreshDelayMs(now / 1000 + seconds, now)).toBe(delay);
  });

  it("signs out when the timer's refresh is refused and retries later on a 500", async () => {
    const auth = await setup();
    await auth.loginPin("p-luis", "1234");
    const [delay] = timers.delays();
    box.script("POST", "auth/refresh", { status: 500 }, { status: 401 });
    timers.fire(delay);
    await vi.waitFor(() => expect(timers.delays()).toEqual([30_000]));
    expect(auth.getState().isAuthenticated).toBe(true);
    timers.fire(30_000);
    timers.fire(timers.delays()[0]);
    await vi.waitFor(() => expect(auth.getState().isAuthenticated).toBe(false));
    expect(client.getRefreshToken()).toBeNull();
  });

  it.each([
    ["a minute or less left", 30, 1],
    ["more than a minute left", 90, 0],
  ])("on becoming visible with %s renews %i time(s)", async (_, leftSeconds, refreshes) => {
    let now = Date.now();
    const auth = await setup({ now: () => now });
    await auth.loginPin("p-luis", "1234");
    now = (client.tokenExpiry(client.getAccessToken()) ?? 0) * 1000 - leftSeconds * 1000;
    await auth.checkOnVisible();
    expect(box.requests("POST", "auth/refresh")).toHaveLength(refreshes);
  });
});

describe("first-run registration", () => {
  it("signs in and flags the smart-home set-up of a home box", async () => {
    box.state.initialized = false;
    const auth = await setup();
    const reply = await auth.register({
      name: "Marta",
      password: "clave-segura",
      use_case: "home",
    });
    expect(reply.access_token).toBeDefined();
    expect(auth.getState()).toMatchObject({
      isAuthenticated: true,
      systemInitialized: true,
      iotSetupPending: true,
      businessSetupPending: false,
    });
  });

  it.each([
    ["a reply without tokens", { status: 200, body: { ok: true } }, "REGISTER_AMBIGUOUS"],
    ["a refusal without detail", { status: 502 }, "El servidor respondió 502. Inténtalo de nuevo."],
    ["a coded refusal", { status: 409, body: detail.coded("exists", "Ya existe") }, "Ya existe"],
  ])("fails on %s", async (_, answer, text) => {
    const auth = await setup();
    box.script("POST", "auth/register", answer);
    await expect(auth.register({ name: "x" })).rejects.toThrow(text);
    expect(client.getAccessToken()).toBeNull();
  });
});
