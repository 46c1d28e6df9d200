// Both pairing flows against the fake pairing service, two fake boxes (one as the home network's
// address, one as the mesh's) and the fake host's mesh commands.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  startFakeBox,
  startPairingService,
  type FakeBox,
  type FakePairingService,
} from "../../../tests/fakebox";
import { fakeHostForTest } from "../../testing/fakeHost";

const CODE = "VLM1-AB12-CD34";
const CELLS = "AB12CD34";
// Nobody listens there: a loopback address the boxes do not bind.
const NOBODY = "http://127.0.0.2:9";
const OLD_MESH = "http://127.0.0.3:9";

let service: FakePairingService;
let lan: FakeBox;
let mesh: FakeBox;
beforeAll(async () => {
  [service, lan, mesh] = await Promise.all([startPairingService(), startFakeBox(), startFakeBox()]);
});
afterAll(async () => {
  await Promise.all([service.stop(), lan.stop(), mesh.stop()]);
});

type Link = typeof import("./link");
type Client = typeof import("../../shell/client");
let link: Link;
let client: Client;

beforeEach(async () => {
  vi.stubEnv("VITE_PAIRING_URL", service.url);
  window.localStorage.clear();
  vi.resetModules();
  link = await import("./link");
  client = await import("../../shell/client");
  service.claims.length = 0;
  service.codes.set(CODE, {
    api_base: mesh.url,
    lan_api_base: lan.url,
    management_url: "https://gestion.example",
    setup_key: "CLAVE-SECRETA-1",
  });
  lan.setOffline(false);
  mesh.setOffline(false);
});
afterEach(() => vi.unstubAllEnvs());

const stored = () => ({
  mesh: window.localStorage.getItem("_mesh_base"),
  lan: window.localStorage.getItem("_lan_base"),
});
const noWait = () => Promise.resolve();

describe("pairWithCode", () => {
  it("joins the mesh on the desktop and stores both addresses", async () => {
    const host = fakeHostForTest();
    host.reply("mesh_up", null);
    const result = await link.pairWithCode(" vlm1-ab12-cd34 ");
    expect(result).toEqual({
      apiBase: mesh.url,
      onMesh: true,
      direct: true,
      note: "Conectado a tu Velmora por la malla. Reinicia la app para que cargue por la malla.",
    });
    expect(host.callsTo("mesh_up").map((c) => c.args)).toEqual([
      { managementUrl: "https://gestion.example", setupKey: "CLAVE-SECRETA-1" },
    ]);
    expect(stored()).toEqual({ mesh: mesh.url, lan: lan.url });
  });

  it("without a mesh keeps the new home address and drops the old box's mesh address", async () => {
    window.localStorage.setItem("_mesh_base", OLD_MESH);
    vi.resetModules();
    link = await import("./link");
    const host = fakeHostForTest();
    host.fail("mesh_up", "netbird no disponible");
    const result = await link.pairWithCode(CODE);
    expect(result).toMatchObject({ onMesh: false, direct: true });
    expect(result.note).toBe("Conectado a tu Velmora por tu red local.");
    expect(stored()).toEqual({ mesh: null, lan: lan.url });
  });

  it("reports the host's text cut to 140 characters, never the set-up key", async () => {
    service.codes.set(CODE, {
      api_base: NOBODY,
      lan_api_base: "http://127.0.0.2:10",
      management_url: "https://gestion.example",
      setup_key: "CLAVE-SECRETA-1",
    });
    const host = fakeHostForTest();
    const hostText = `fallo con CLAVE-SECRETA-1 ${"x".repeat(200)}`;
    host.fail("mesh_up", hostText);
    const result = await link.pairWithCode(CODE);
    const cut = `fallo con … ${"x".repeat(200)}`.slice(0, 140);
    expect(result).toMatchObject({ onMesh: false, direct: false });
    expect(result.note).toBe(
      `Emparejado, pero no pude levantar la malla (${cut}). Instala el cliente NetBird (o levántalo a mano) y reintenta.`,
    );
    expect(stored()).toEqual({ mesh: null, lan: "http://127.0.0.2:10" });
  });

  it("in a browser stores the home address and says the mesh waits for the desktop app", async () => {
    service.codes.set(CODE, { api_base: NOBODY, lan_api_base: "http://127.0.0.2:10" });
    const result = await link.pairWithCode(CODE);
    expect(result).toMatchObject({ onMesh: false, direct: false });
    expect(result.note).toBe(
      "Emparejado. En el navegador no hay cliente de malla — se usará al abrir la app de escritorio.",
    );
    expect(stored()).toEqual({ mesh: null, lan: "http://127.0.0.2:10" });
  });

  it.each([
    ["a malformed code", "VLM1-AB12-CD3", null, "Código no válido. Debe ser VLM1-XXXX-XXXX."],
    [
      "an answer without the mesh address",
      CODE,
      { lan_api_base: "http://127.0.0.2:10" },
      "La caja aún no reportó su dirección de malla. Reintenta en un momento.",
    ],
    [
      "a code the service refuses",
      "VLM1-ZZZZ-9999",
      null,
      "Código no válido. Revisa que lo escribiste bien.",
    ],
  ])("fails on %s with its text and stores nothing", async (_case, code, answer, message) => {
    if (answer) service.codes.set(CODE, answer);
    await expect(link.pairWithCode(code)).rejects.toThrow(message);
    expect(stored()).toEqual({ mesh: null, lan: null });
  });
});

describe("linkBox", () => {
  it("reports each stage and goes on over the home network when the mesh does not come up", async () => {
    const host = fakeHostForTest();
    host.fail("mesh_up", "netbird no disponible");
    mesh.setOffline(true);
    const stages: unknown[] = [];
    const result = await link.linkBox(CELLS, (stage) => stages.push(stage), null, { wait: noWait });
    expect(result).toEqual({ ok: true, ruta: "casa" });
    expect(stages).toEqual([
      { etapa: 0, sinMalla: false },
      { etapa: 1, sinMalla: false },
      { etapa: 1, sinMalla: true },
      { etapa: 2, sinMalla: true },
    ]);
    expect(stored()).toEqual({ mesh: mesh.url, lan: lan.url });
  });

  it("says malla when the mesh came up and the box answers there", async () => {
    const host = fakeHostForTest();
    host.reply("mesh_up", null);
    lan.setOffline(true);
    const result = await link.linkBox(CELLS, () => undefined, null, { wait: noWait });
    expect(result).toEqual({ ok: true, ruta: "malla" });
  });

  it("in a browser never calls the host and reports no mesh from the start", async () => {
    mesh.setOffline(true);
    const stages: unknown[] = [];
    const result = await link.linkBox(CELLS, (stage) => stages.push(stage), null, { wait: noWait });
    expect(result).toEqual({ ok: true, ruta: "casa" });
    expect(stages.slice(1)).toEqual([
      { etapa: 1, sinMalla: true },
      { etapa: 2, sinMalla: true },
    ]);
  });

  it("keeps the answer of a box that does not answer, and its retry never claims twice", async () => {
    const host = fakeHostForTest();
    host.fail("mesh_up", "netbird no disponible");
    lan.setOffline(true);
    mesh.setOffline(true);
    const first = await link.linkBox(CELLS, () => undefined, null, { wait: noWait });
    expect(first).toMatchObject({ ok: false, vincular: "sin-caja", detalle: "" });
    const kept = !first.ok && "canje" in first ? (first.canje ?? null) : null;
    expect(kept?.meshJoined).toBe(false);

    // The first mesh call failed, so the client is not enrolled: only mesh_up can help it.
    lan.setOffline(false);
    const again = await link.linkBox(CELLS, () => undefined, kept, { wait: noWait });
    expect(again).toEqual({ ok: true, ruta: "casa" });
    expect(service.claims).toHaveLength(1);
    expect(host.callsTo("mesh_up")).toHaveLength(2);
    expect(host.callsTo("mesh_reconnect")).toHaveLength(0);
  });

  it("retries a mesh that came up with mesh_reconnect, not with a second enrolment", async () => {
    const host = fakeHostForTest();
    host.reply("mesh_up", null).reply("mesh_reconnect", null);
    lan.setOffline(true);
    mesh.setOffline(true);
    const first = await link.linkBox(CELLS, () => undefined, null, { wait: noWait });
    const kept = !first.ok && "canje" in first ? (first.canje ?? null) : null;
    expect(kept?.meshJoined).toBe(true);
    mesh.setOffline(false);
    const again = await link.linkBox(CELLS, () => undefined, kept, { wait: noWait });
    expect(again).toEqual({ ok: true, ruta: "malla" });
    expect(host.callsTo("mesh_up")).toHaveLength(1);
    expect(host.callsTo("mesh_reconnect")).toHaveLength(1);
    expect(service.claims).toHaveLength(1);
  });

  it("keeps no answer without a mesh address, so its retry claims again and shows the refusal", async () => {
    service.codes.set(CODE, { lan_api_base: lan.url });
    const first = await link.linkBox(CELLS, () => undefined, null, { wait: noWait });
    expect(first).toEqual({
      ok: false,
      vincular: "sin-caja",
      detalle: "Tu caja todavía no reporta su dirección privada.",
    });
    service.script({ status: 403, detail: "Código expirado" });
    const again = await link.linkBox(CELLS, () => undefined, null, { wait: noWait });
    expect(again).toEqual({
      ok: false,
      codigo: "vencido",
      detalle: "Código expirado",
      esperaS: undefined,
    });
    expect(service.claims).toHaveLength(2);
    expect(stored()).toEqual({ mesh: null, lan: null });
  });

  it("puts both previous addresses back when the new box never answers", async () => {
    window.localStorage.setItem("_mesh_base", OLD_MESH);
    window.localStorage.setItem("_lan_base", lan.url);
    vi.resetModules();
    link = await import("./link");
    client = await import("../../shell/client");
    service.codes.set(CODE, { api_base: NOBODY, lan_api_base: "http://127.0.0.2:10" });
    const wait = vi.fn(noWait);
    const result = await link.linkBox(CELLS, () => undefined, null, { wait });
    expect(result).toMatchObject({ ok: false, vincular: "sin-caja" });
    expect(stored()).toEqual({ mesh: OLD_MESH, lan: lan.url });
    // Three tries 1.5 s apart without a mesh, then the old box is found again.
    expect(wait.mock.calls).toEqual([[1500], [1500]]);
    expect(client.getApiBase()).toBe(`${lan.url}/api/v1`);
  });

  it.each([
    ["invalido", { status: 404 }, { codigo: "invalido" }],
    ["intentos", { status: 429, retryAfter: "120" }, { codigo: "intentos", esperaS: 120 }],
    ["red", { status: 0 }, null],
    ["servicio", { status: 503 }, { vincular: "servicio" }],
    [
      "otro",
      { status: 418, detail: "Soy una tetera" },
      { vincular: "servicio", detalle: "Soy una tetera" },
    ],
  ])("turns a refused claim (%s) into its result", async (_kind, step, expected) => {
    if (step.status === 0) {
      vi.stubEnv("VITE_PAIRING_URL", "http://127.0.0.2:9");
      vi.resetModules();
      link = await import("./link");
    } else service.script(step);
    const result = await link.linkBox(CELLS, () => undefined, null, { wait: noWait });
    expect(result).toMatchObject({ ok: false, ...(expected ?? { vincular: "red" }) });
  });
});

describe("unlinkBox and reconnectMesh", () => {
  it("unlinks even when the host cannot take the mesh down, and forgets both addresses", async () => {
    const host = fakeHostForTest();
    host.fail("mesh_down", "netbird no disponible");
    client.setMeshBase(mesh.url);
    client.setLanBase(lan.url);
    await link.unlinkBox();
    expect(host.callsTo("mesh_down")).toHaveLength(1);
    expect(stored()).toEqual({ mesh: null, lan: null });
  });

  it("reconnects only on the desktop with a mesh address, and a refusal is false", async () => {
    expect(await link.reconnectMesh()).toBe(false);
    const host = fakeHostForTest();
    expect(await link.reconnectMesh()).toBe(false);
    client.setMeshBase(mesh.url);
    host.reply("mesh_reconnect", null);
    expect(await link.reconnectMesh()).toBe(true);
    host.fail("mesh_reconnect", "sin servicio");
    expect(await link.reconnectMesh()).toBe(false);
    expect(host.callsTo("mesh_reconnect")).toHaveLength(2);
  });
});
