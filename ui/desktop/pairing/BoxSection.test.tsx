// The v3 settings' "Tu caja" against the fake box (as the paired box's home address) and the fake
// pairing service.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  startFakeBox,
  startPairingService,
  type FakeBox,
  type FakePairingService,
} from "../../../tests/fakebox";
import { fakeHostForTest } from "../../testing/fakeHost";

let service: FakePairingService;
let box: FakeBox;
beforeAll(async () => {
  // The screens' first load (every module compiled once) stays out of the tests' own time.
  await import("./BoxSection");
  [service, box] = await Promise.all([startPairingService(), startFakeBox()]);
  box.route("GET", "system/update/status", () => ({ body: { current_version: "2.4.1" } }));
});
afterAll(async () => {
  await Promise.all([service.stop(), box.stop()]);
});

beforeEach(() => {
  vi.stubEnv("VITE_PAIRING_URL", service.url);
  window.localStorage.clear();
  vi.resetModules();
  box.setOffline(false);
  box.clearLog();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllEnvs();
});

async function mount() {
  window.localStorage.setItem("_lan_base", box.url);
  window.localStorage.setItem("_mesh_base", "http://127.0.0.2:9");
  const client = await import("../../shell/client");
  await client.resolveBase();
  const { BoxSection } = await import("./BoxSection");
  const reload = vi.fn();
  render(<BoxSection reload={reload} />);
  return reload;
}

describe("BoxSection", () => {
  it("shows the way to the box, its answer time, the home address and the version", async () => {
    await mount();
    expect(await screen.findByText("En línea")).toBeTruthy();
    expect(screen.getByText(/^Por tu red de casa · \d+ ms$/)).toBeTruthy();
    expect(screen.getByText("Te encuentro directo por tu red de casa")).toBeTruthy();
    expect(screen.getByText("127.0.0.1")).toBeTruthy();
    expect(await screen.findByText("2.4.1")).toBeTruthy();
    expect(box.requests("GET", "system/update/status")).toHaveLength(1);
  });

  it("asks again every 10 s while visible and says so when the box does not answer", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    await mount();
    expect(await screen.findByText("En línea")).toBeTruthy();
    box.setOffline(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await screen.findByText("Sin conexión")).toBeTruthy();
    expect(screen.getByText("Por tu red de casa · No contesta ahora")).toBeTruthy();
    expect(box.requests("GET", "health/live")).toHaveLength(2);
    const hidden = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    await vi.advanceTimersByTimeAsync(20_000);
    hidden.mockRestore();
    expect(box.requests("GET", "health/live")).toHaveLength(2);
  });

  it("pairs another box from ten characters, and reloads 1.5 s after a direct result", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    service.codes.set("VLM1-OTRA-0001", { api_base: "http://127.0.0.2:9", lan_api_base: box.url });
    const reload = await mount();
    const card = screen.getByRole("region", { name: "Otra caja" });
    const vincular = within(card).getByRole("button", { name: "Vincular" }) as HTMLButtonElement;
    const input = within(card).getByPlaceholderText("VLM1-XXXX-XXXX");
    fireEvent.change(input, { target: { value: "vlm1-otra" } });
    expect(vincular.disabled).toBe(true);
    fireEvent.change(input, { target: { value: "vlm1-otra-0001" } });
    fireEvent.click(vincular);
    await vi.waitFor(
      () => expect(within(card).getByText("Conectado a tu Velmora por tu red local.")).toBeTruthy(),
      { timeout: 5_000 },
    );
    expect(reload).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1_500);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("says why another box could not be paired", async () => {
    await mount();
    const card = screen.getByRole("region", { name: "Otra caja" });
    fireEvent.change(within(card).getByPlaceholderText("VLM1-XXXX-XXXX"), {
      target: { value: "VLM1-OTRA-00" },
    });
    fireEvent.click(within(card).getByRole("button", { name: "Vincular" }));
    expect(
      await within(card).findByText("Código no válido. Debe ser VLM1-XXXX-XXXX."),
    ).toBeTruthy();
  });

  it("unlinks this computer only after asking, then reloads", async () => {
    const host = fakeHostForTest();
    const reload = await mount();
    fireEvent.click(screen.getByRole("button", { name: "Desvincular" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("¿Desvincular esta computadora?")).toBeTruthy();
    expect(host.callsTo("mesh_down")).toHaveLength(0);
    fireEvent.click(within(dialog).getByRole("button", { name: "Desvincular" }));
    await vi.waitFor(() => expect(reload).toHaveBeenCalledTimes(1));
    expect(host.callsTo("mesh_down")).toHaveLength(1);
    expect(window.localStorage.getItem("_mesh_base")).toBeNull();
    expect(window.localStorage.getItem("_lan_base")).toBeNull();
  });
});
