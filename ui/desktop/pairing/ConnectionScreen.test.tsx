// The v3 connection screen in the page, against the fake pairing service, two fake boxes and the
// fake host, with the page's timers under the test's hand.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  startFakeBox,
  startPairingService,
  type FakeBox,
  type FakePairingService,
} from "../../../tests/fakebox";
import { fakeHostForTest } from "../../testing/fakeHost";

let service: FakePairingService;
let lan: FakeBox;
let mesh: FakeBox;
beforeAll(async () => {
  // The screens' first load (every module compiled once) stays out of the tests' own time.
  await import("./ConnectionScreen");
  [service, lan, mesh] = await Promise.all([startPairingService(), startFakeBox(), startFakeBox()]);
});
afterAll(async () => {
  await Promise.all([service.stop(), lan.stop(), mesh.stop()]);
});

beforeEach(() => {
  vi.stubEnv("VITE_PAIRING_URL", service.url);
  window.localStorage.clear();
  vi.resetModules();
  service.claims.length = 0;
  service.codes.set("VLM1-AB12-CD34", {
    api_base: mesh.url,
    lan_api_base: lan.url,
    management_url: "https://gestion.example",
    setup_key: "CLAVE-SECRETA-1",
  });
  for (const box of [lan, mesh]) {
    box.setOffline(false);
    box.clearLog();
  }
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllEnvs();
});

/** Lets the page's timers and sockets run until `check` holds. */
async function until(check: () => void) {
  await vi.waitFor(
    async () => {
      await vi.advanceTimersByTimeAsync(100);
      check();
    },
    { timeout: 15_000, interval: 5 },
  );
}
const heading = (name: string) => () => expect(screen.getByRole("heading", { name })).toBeTruthy();

async function mount(mode: "sin-caja" | "nueva", bases: { lan?: string; mesh?: string } = {}) {
  if (bases.lan) window.localStorage.setItem("_lan_base", bases.lan);
  if (bases.mesh) window.localStorage.setItem("_mesh_base", bases.mesh);
  const { ConnectionScreen } = await import("./ConnectionScreen");
  const onRetry = vi.fn();
  render(<ConnectionScreen mode={mode} onRetry={onRetry} dark />);
  return onRetry;
}

const field = () =>
  screen.getByLabelText("Código de vinculación: ocho letras o números después de VLM1");

describe("pairing on the v3 screen", () => {
  it("reads a pasted link into eight cells and links over the home network", async () => {
    const host = fakeHostForTest();
    host.fail("mesh_up", "netbird no disponible");
    mesh.setOffline(true);
    const onRetry = await mount("nueva");
    expect(screen.getByRole("heading", { name: "Conecta tu caja." })).toBeTruthy();
    const vincular = screen.getByRole("button", { name: "Vincular" }) as HTMLButtonElement;
    fireEvent.change(field(), { target: { value: "velmora1://pair?c=vlm1-ab12-cd3" } });
    expect(vincular.disabled).toBe(true);
    fireEvent.change(field(), { target: { value: "velmora1://pair?c=vlm1-ab12-cd34" } });
    fireEvent.keyDown(field(), { key: "Enter" });
    await until(heading("Ahí está tu caja."));
    expect(screen.getByText("Vía tu red de casa")).toBeTruthy();
    expect(service.claims.map((c) => c.pairing_code)).toEqual(["VLM1-AB12-CD34"]);
    fireEvent.click(screen.getByRole("button", { name: "Continuar" }));
    expect(onRetry).toHaveBeenCalledWith(false);
  });

  it("retries a box that did not answer with the kept answer: no second claim", async () => {
    const host = fakeHostForTest();
    host.fail("mesh_up", "netbird no disponible");
    lan.setOffline(true);
    mesh.setOffline(true);
    await mount("nueva");
    fireEvent.change(field(), { target: { value: "AB12CD34" } });
    fireEvent.click(screen.getByRole("button", { name: "Vincular" }));
    // The failed mesh stays on screen a moment before the search goes on.
    await until(heading("Probando tu red de casa…"));
    expect(
      screen.getByText("La conexión privada no respondió. Sigo por la red de tu casa."),
    ).toBeTruthy();
    expect(screen.getByText("Red de casa")).toBeTruthy();
    await until(heading("Tu caja no contesta."));
    lan.setOffline(false);
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await until(heading("Ahí está tu caja."));
    expect(service.claims).toHaveLength(1);
    // The first enrolment failed, so the retry enrols again rather than reconnecting nothing.
    expect(host.callsTo("mesh_up")).toHaveLength(2);
    expect(window.localStorage.getItem("_lan_base")).toBe(lan.url);
    expect(JSON.stringify({ ...window.localStorage })).not.toContain("CLAVE-SECRETA-1");
  });

  it("shows a refused code's text with the wait in minutes and stays on the code", async () => {
    service.script({ status: 429, retryAfter: "120" });
    await mount("nueva");
    fireEvent.change(field(), { target: { value: "AB12CD34" } });
    fireEvent.click(screen.getByRole("button", { name: "Vincular" }));
    await until(() =>
      expect(screen.getByRole("alert").textContent).toBe(
        "Demasiados intentos. Espera 2 min y vuelve a probar.",
      ),
    );
    expect(screen.getByRole("heading", { name: "Conecta tu caja." })).toBeTruthy();
  });
});

describe("finding the paired box again", () => {
  const searches = () => lan.requests("GET", "auth/status").length;

  it("searches every 8 s and stops once another box is being linked", async () => {
    lan.setOffline(true);
    mesh.setOffline(true);
    fakeHostForTest().reply("mesh_status", "Management: Disconnected");
    await mount("sin-caja", { lan: lan.url, mesh: mesh.url });
    await until(heading("La conexión privada no arranca desde esta red."));
    expect(screen.getByText("Vuelvo a buscar en 8 s")).toBeTruthy();
    const first = searches();
    await vi.advanceTimersByTimeAsync(3_000);
    expect(screen.getByText("Vuelvo a buscar en 5 s")).toBeTruthy();
    await until(() => expect(searches()).toBe(first + 1));
    await until(() => expect(screen.getByText("Vuelvo a buscar en 8 s")).toBeTruthy());

    fireEvent.click(screen.getByRole("button", { name: "Vincular otra caja" }));
    expect(screen.getByRole("heading", { name: "Conecta otra caja." })).toBeTruthy();
    const left = searches();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(searches()).toBe(left);
    fireEvent.click(screen.getByRole("button", { name: "Volver" }));
    expect(
      screen.getByRole("heading", { name: "La conexión privada no arranca desde esta red." }),
    ).toBeTruthy();
  });

  it("offers to switch the mesh on when it is off, then checks again", async () => {
    lan.setOffline(true);
    mesh.setOffline(true);
    const host = fakeHostForTest();
    host.reply("mesh_status", "Daemon status: NeedsLogin").fail("mesh_reconnect", "sin servicio");
    await mount("sin-caja", { lan: lan.url, mesh: mesh.url });
    await until(heading("La conexión privada está apagada."));
    const before = searches();
    fireEvent.click(screen.getByRole("button", { name: "Encender la conexión privada" }));
    await until(() => expect(searches()).toBe(before + 1));
    expect(host.callsTo("mesh_reconnect")).toHaveLength(1);
  });

  it("says the box is back by the way that answered first, then checks quietly after 2.6 s", async () => {
    mesh.setOffline(true);
    const onRetry = await mount("sin-caja", { lan: lan.url, mesh: mesh.url });
    await until(heading("Ahí está tu caja."));
    expect(screen.getByText("Conexión restablecida · por tu red de casa")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Vincular otra caja" })).toBeNull();
    expect(onRetry).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(2_700);
    expect(onRetry).toHaveBeenCalledWith(true);
  });
});
