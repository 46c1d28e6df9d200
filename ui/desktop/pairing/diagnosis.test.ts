// The connection diagnosis against two fake boxes with scripted answer times, the fake pairing
// service and the fake host's mesh client.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  startFakeBox,
  startPairingService,
  type FakeBox,
  type FakePairingService,
} from "../../../tests/fakebox";
import { fakeHostForTest } from "../../testing/fakeHost";
import type { ConnectionDiagnosis, MeshState } from "./diagnosis";
import { diagnosisProblem, diagnosisRoute, meshStateFromText } from "./diagnosis";

let service: FakePairingService;
let lan: FakeBox;
let mesh: FakeBox;
beforeAll(async () => {
  [service, lan, mesh] = await Promise.all([startPairingService(), startFakeBox(), startFakeBox()]);
});
afterAll(async () => {
  await Promise.all([service.stop(), lan.stop(), mesh.stop()]);
});

type Diagnosis = typeof import("./diagnosis");
let diagnosis: Diagnosis;

async function load(serviceUrl = service.url, bases: { lan?: string; mesh?: string } = {}) {
  vi.stubEnv("VITE_PAIRING_URL", serviceUrl);
  window.localStorage.clear();
  if (bases.lan) window.localStorage.setItem("_lan_base", bases.lan);
  if (bases.mesh) window.localStorage.setItem("_mesh_base", bases.mesh);
  vi.resetModules();
  diagnosis = await import("./diagnosis");
}

beforeEach(async () => {
  await load();
  for (const box of [lan, mesh]) {
    box.setOffline(false);
    box.unscript("GET", "auth/status");
  }
});
afterEach(() => vi.unstubAllEnvs());

describe("meshStatusState", () => {
  it.each<[string, string | null, MeshState]>([
    [
      "connected",
      "Daemon status: Connected\nManagement: Connected\nSignal: Connected",
      "encendida",
    ],
    ["connected in lower case", "management:connected", "encendida"],
    ["the service unreachable", "Management: Disconnected\nSignal: Disconnected", "servicio"],
    ["peers but no management line", "Connected to 3 peers", "apagada"],
    ["an empty answer", "", "apagada"],
    ["a refused call", null, "apagada"],
  ])("reads %s", async (_case, text, state) => {
    const host = fakeHostForTest();
    if (text === null) host.fail("mesh_status", "netbird no disponible");
    else host.reply("mesh_status", text);
    expect(await diagnosis.meshStatusState(true)).toBe(state);
  });

  it("does not ask the host without a network, and outside the host there is no mesh", async () => {
    expect(await diagnosis.meshStatusState(true)).toBe("web");
    const host = fakeHostForTest();
    expect(await diagnosis.meshStatusState(false)).toBe("sinred");
    expect(host.callsTo("mesh_status")).toHaveLength(0);
  });

  it("matches the pure reading", () => {
    expect(meshStateFromText("MANAGEMENT:   CONNECTED")).toBe("encendida");
  });
});

describe("probeBase and probePairingService", () => {
  it("times a box that answers, in whole milliseconds, and gives null for one that does not", async () => {
    lan.scriptAlways("GET", "auth/status", { delayMs: 120, passthrough: true });
    const ms = await diagnosis.probeBase(lan.url);
    expect(Number.isInteger(ms)).toBe(true);
    expect(ms).toBeGreaterThanOrEqual(100);
    lan.setOffline(true);
    expect(await diagnosis.probeBase(lan.url)).toBeNull();
    lan.scriptAlways("GET", "auth/status", { status: 503, body: {} });
    lan.setOffline(false);
    expect(await diagnosis.probeBase(lan.url)).toBeNull();
  });

  it("gives up on a box that never answers after 4 s", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      lan.scriptAlways("GET", "auth/status", { delayMs: 60_000, passthrough: true });
      const probe = diagnosis.probeBase(lan.url);
      await vi.waitFor(() => expect(lan.requests("GET", "auth/status").length).toBeGreaterThan(0));
      await vi.advanceTimersByTimeAsync(4_100);
      expect(await probe).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("asks the pairing service's health unless the browser says it is offline", async () => {
    const before = service.healthChecks;
    expect(await diagnosis.probePairingService()).toBe(true);
    expect(service.healthChecks).toBe(before + 1);
    const onLine = vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    expect(await diagnosis.probePairingService()).toBe(false);
    onLine.mockRestore();
    expect(service.healthChecks).toBe(before + 1);
    expect(await diagnosis.probePairingService("http://127.0.0.2:9")).toBe(false);
  });
});

describe("diagnoseConnection", () => {
  it("takes the home network when it answers no later than the mesh", async () => {
    await load(service.url, { lan: lan.url, mesh: mesh.url });
    mesh.scriptAlways("GET", "auth/status", { delayMs: 400, passthrough: true });
    const found = await diagnosis.diagnoseConnection();
    expect(found).toMatchObject({
      internet: true,
      casa: { donde: "127.0.0.1" },
      privada: { donde: "127.0.0.1", estado: "encendida" },
    });
    expect(diagnosisRoute(found)).toBe("casa");
  });

  it("takes the mesh when the home network is slower or silent", async () => {
    await load(service.url, { lan: lan.url, mesh: mesh.url });
    lan.scriptAlways("GET", "auth/status", { delayMs: 400, passthrough: true });
    expect(diagnosisRoute(await diagnosis.diagnoseConnection())).toBe("malla");
    lan.setOffline(true);
    expect(diagnosisRoute(await diagnosis.diagnoseConnection())).toBe("malla");
  });

  it.each<[string, string, string | null, string]>([
    ["the mesh service unreachable", "up", "Management: Disconnected", "servicio"],
    ["the mesh client off", "up", "Daemon status: NeedsLogin", "malla"],
    ["a refused mesh_status", "up", null, "malla"],
    ["the mesh up without the box", "up", "Management: Connected", "apagada"],
    ["no network at all", "down", "Management: Connected", "sininternet"],
  ])("names the problem when no box answers: %s", async (_case, net, text, problem) => {
    await load(net === "up" ? service.url : "http://127.0.0.2:9", { lan: lan.url, mesh: mesh.url });
    lan.setOffline(true);
    mesh.setOffline(true);
    const host = fakeHostForTest();
    if (text === null) host.fail("mesh_status", "netbird no disponible");
    else host.reply("mesh_status", text);
    const found = await diagnosis.diagnoseConnection();
    expect(found.casa).toEqual({ donde: "127.0.0.1", ms: null });
    expect(diagnosisProblem(found)).toBe(problem);
    if (net === "down") {
      expect(found.privada.estado).toBe("sinred");
      expect(host.callsTo("mesh_status")).toHaveLength(0);
    }
  });

  it("without a home address has nothing to say about it", async () => {
    await load(service.url, { mesh: mesh.url });
    const found = await diagnosis.diagnoseConnection();
    expect(found.casa).toBeNull();
    expect(diagnosisRoute(found)).toBe("malla");
  });
});

describe("the route and the problem", () => {
  const diag = (
    casa: number | null | "none",
    malla: number | null,
    estado: MeshState = "apagada",
  ) =>
    ({
      internet: true,
      casa: casa === "none" ? null : { donde: "casa", ms: casa },
      privada: { donde: "malla", ms: malla, estado },
    }) satisfies ConnectionDiagnosis;
  it.each([
    ["home first", diag(20, 80), "casa"],
    ["a tie goes home", diag(50, 50), "casa"],
    ["the mesh first", diag(80, 20), "malla"],
    ["only the mesh", diag(null, 20), "malla"],
    ["no home address", diag("none", 20), "malla"],
    ["nobody", diag(null, null), null],
  ])("%s", (_case, found, route) => {
    expect(diagnosisRoute(found)).toBe(route);
    expect(diagnosisProblem(found) === null).toBe(route !== null);
  });
});
