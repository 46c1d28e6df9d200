// The classic connection screens and panel in the page, against the fake pairing service, a fake
// box as the home network's address and the fake host.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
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
beforeAll(async () => {
  // The screens' first load (every module compiled once) stays out of the tests' own time.
  await import("./index");
  [service, lan] = await Promise.all([startPairingService(), startFakeBox()]);
});
afterAll(async () => {
  await Promise.all([service.stop(), lan.stop()]);
});

beforeEach(() => {
  vi.stubEnv("VITE_PAIRING_URL", service.url);
  window.localStorage.clear();
  vi.resetModules();
  service.claims.length = 0;
  service.codes.set("VLM1-AB12-CD34", {
    api_base: "http://127.0.0.2:9",
    lan_api_base: lan.url,
    management_url: "https://gestion.example",
    setup_key: "CLAVE-SECRETA-1",
  });
  lan.setOffline(false);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllEnvs();
});

const pairing = () => import("./index");

describe("ConnectionPanel", () => {
  it("enables Vincular for the bare code only and shows the note, the status and the way back", async () => {
    const host = fakeHostForTest();
    host.reply("mesh_up", null);
    const { ConnectionPanel } = await pairing();
    render(<ConnectionPanel />);
    expect(screen.getByText("Sin caja vinculada (transporte por defecto)")).toBeTruthy();
    const input = screen.getByLabelText("Código de emparejamiento") as HTMLInputElement;
    const vincular = screen.getByRole("button", { name: "Vincular" }) as HTMLButtonElement;
    fireEvent.change(input, { target: { value: "?c=vlm1-ab12-cd34" } });
    expect(vincular.disabled).toBe(true);
    fireEvent.change(input, { target: { value: "vlm1-ab12-cd34" } });
    expect(input.value).toBe("VLM1-AB12-CD34");
    fireEvent.click(vincular);
    expect((await screen.findByRole("status")).textContent).toBe(
      "Conectado a tu Velmora por la malla. Reinicia la app para que cargue por la malla.",
    );
    expect(input.value).toBe("");
    expect(screen.getByText("Conectado por la malla — http://127.0.0.2:9")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Desvincular" }));
    expect(await screen.findByText("Sin caja vinculada (transporte por defecto)")).toBeTruthy();
    expect(host.callsTo("mesh_down")).toHaveLength(1);
  });

  it("shows a refused claim's own text, and the browser's line outside the host", async () => {
    service.script({ status: 403, detail: "Código expirado el lunes" });
    const { ConnectionPanel } = await pairing();
    render(<ConnectionPanel />);
    expect(
      screen.getByText(
        "En el navegador no hay cliente de malla. La conexión P2P se activa en la app de escritorio.",
      ),
    ).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Código de emparejamiento"), {
      target: { value: "VLM1-AB12-CD34" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Vincular" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Código expirado el lunes");
  });
});

describe("ServerUnreachableScreen", () => {
  it("checks quietly every 8 s, and its retry reconnects the mesh before one loud check", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    window.localStorage.setItem("_mesh_base", "http://127.0.0.2:9");
    const host = fakeHostForTest();
    const answers: ((value: null) => void)[] = [];
    host.handle("mesh_reconnect", () => new Promise<null>((resolve) => answers.push(resolve)));
    const release = () => answers.shift()?.(null);
    const { ServerUnreachableScreen } = await pairing();
    const onRetry = vi.fn();
    render(<ServerUnreachableScreen onRetry={onRetry} dark={false} />);
    expect(screen.getByText("Reconectando automáticamente…")).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(8_000));
    expect(onRetry.mock.calls).toEqual([[true]]);

    fireEvent.click(screen.getByRole("button", { name: "Reintentar conexión" }));
    expect(screen.getByRole("button", { name: "Conectando…" })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(16_000));
    expect(onRetry.mock.calls).toEqual([[true]]);
    await act(async () => release());
    expect(onRetry.mock.calls).toEqual([[true], [false]]);
    expect(host.callsTo("mesh_reconnect")).toHaveLength(1);

    fireEvent.click(screen.getByRole("button", { name: "Vincular otra caja" }));
    const dialog = screen.getByRole("dialog");
    expect(dialog.textContent).toContain(
      "Tras vincular, cierra esta ventana y pulsa Reintentar conexión (o reinicia la app).",
    );
    expect(screen.getByLabelText("Código de emparejamiento")).toBeTruthy();
  });

  it("offers another box only on the desktop", async () => {
    const { ServerUnreachableScreen } = await pairing();
    render(<ServerUnreachableScreen onRetry={() => undefined} dark />);
    expect(screen.queryByRole("button", { name: "Vincular otra caja" })).toBeNull();
  });
});

describe("ConnectBoxScreen", () => {
  it("takes a link, sends on Enter, and hands over once the box answers at its new address", async () => {
    const { ConnectBoxScreen } = await pairing();
    const onRetry = vi.fn();
    render(<ConnectBoxScreen onRetry={onRetry} dark={false} />);
    expect(screen.getByRole("heading", { name: "Conecta tu Velmora" })).toBeTruthy();
    const input = screen.getByPlaceholderText("VLM1-XXXX-XXXX");
    fireEvent.change(input, { target: { value: "velmora1://pair?c=vlm1-ab12-cd34" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(await screen.findByText("Conectado a tu Velmora por tu red local.")).toBeTruthy();
    await vi.waitFor(() => expect(onRetry).toHaveBeenCalledWith(false), { timeout: 5_000 });
    expect(window.localStorage.getItem("_lan_base")).toBe(lan.url);
  });

  it("shows the refusal and stays", async () => {
    const { ConnectBoxScreen } = await pairing();
    const onRetry = vi.fn();
    render(<ConnectBoxScreen onRetry={onRetry} dark={false} />);
    const vincular = screen.getByRole("button", { name: "Vincular" }) as HTMLButtonElement;
    fireEvent.change(screen.getByPlaceholderText("VLM1-XXXX-XXXX"), {
      target: { value: "VLM1-ZZZZ-999" },
    });
    expect(vincular.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("VLM1-XXXX-XXXX"), {
      target: { value: "VLM1-ZZZZ-9999" },
    });
    fireEvent.click(vincular);
    expect((await screen.findByRole("alert")).textContent).toBe(
      "Código no válido. Revisa que lo escribiste bien.",
    );
    expect(onRetry).not.toHaveBeenCalled();
  });
});
