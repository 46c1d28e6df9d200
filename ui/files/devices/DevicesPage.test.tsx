import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { answerAsk, withAsks } from "../../testing/asks";
import type { DevicesApi } from "./api";
import { DevicesPage, LIST_FAILED_TEXT } from "./DevicesPage";
import type { LinkedDevice } from "./devices";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const device = (id: string, over: Partial<LinkedDevice> = {}): LinkedDevice => ({
  id,
  name: `Equipo ${id}`,
  type: "desktop",
  browser: "Firefox",
  os: "Linux",
  isCurrent: false,
  isActive: true,
  lastSeenAt: null,
  linkedAt: null,
  ipAddress: null,
  location: null,
  ...over,
});

function stubApi(over: Partial<DevicesApi> = {}): DevicesApi {
  return {
    devices: async () => [device("me", { isCurrent: true })],
    sessions: async () => [],
    tunnel: async () => ({ enabled: true, status: "connected", domain: null }),
    audit: async () => [],
    revokeDevice: async () => true,
    closeSession: async () => true,
    generateLink: async () => ({ url: "https://caja/vincular?t=1", code: "c", expiresIn: 300 }),
    ...over,
  };
}

const bulk = () => screen.queryByRole("button", { name: "Revocar todos los demas dispositivos" });

describe("the devices page", () => {
  it("keeps this browser's row and says so when the list cannot be read", async () => {
    render(<DevicesPage dark={false} api={stubApi({ devices: async () => null })} />);
    expect((await screen.findByRole("alert")).textContent).toBe(LIST_FAILED_TEXT);
    expect(screen.getByText("Este dispositivo")).toBeTruthy();
    expect(screen.getByText(/Cloudflare Tunnel · En linea/)).toBeTruthy();
  });

  it("names a device without the leading emoji its box gave it, which no font of ours draws", async () => {
    const phone = device("t", { name: "📱 Teléfono de Luis" });
    const api = stubApi({ devices: async () => [device("me", { isCurrent: true }), phone] });
    render(<DevicesPage dark={false} api={api} />);
    const row = await screen.findByRole("listitem", { name: "Teléfono de Luis" });
    expect(row.textContent).not.toContain("📱");
  });

  it("offers bulk revocation only with two other devices, and revokes them one after another", async () => {
    const one = stubApi({ devices: async () => [device("me", { isCurrent: true }), device("a")] });
    const { unmount } = render(<DevicesPage dark={false} api={one} />);
    await screen.findByText("Equipo a");
    expect(bulk()).toBeNull();
    unmount();

    const order: string[] = [];
    let inFlight = 0;
    const api = stubApi({
      devices: async () => [device("me", { isCurrent: true }), device("a"), device("b")],
      revokeDevice: async (id) => {
        inFlight += 1;
        expect(inFlight).toBe(1);
        order.push(id);
        await new Promise((resolve) => setTimeout(resolve, 5));
        inFlight -= 1;
        return true;
      },
    });
    render(withAsks(<DevicesPage dark={false} api={api} />));
    await screen.findByText("Equipo b");
    fireEvent.click(bulk() as HTMLElement);
    expect(await answerAsk("Revocar todos")).toBe("Revocar acceso a TODOS los demas dispositivos?");
    await waitFor(() => expect(order).toEqual(["a", "b"]));
  });

  it("counts the link down from 5:00 and drops it at 0", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    render(<DevicesPage dark={false} api={stubApi()} />);
    fireEvent.click(screen.getByRole("button", { name: "Vincular Agregar nuevo dispositivo" }));
    fireEvent.click(screen.getByRole("button", { name: "Generar Codigo QR" }));
    expect(await screen.findByText("5:00 restantes")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByText("4:59 restantes")).toBeTruthy();
    act(() => vi.advanceTimersByTime(299_000));
    expect(screen.getByText("Listo para vincular")).toBeTruthy();
    expect(screen.queryByText(/restantes/)).toBeNull();
  });
});
