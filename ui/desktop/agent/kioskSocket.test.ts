import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { manualTimers } from "../../testing/manualTimers";
import { startKioskActionSocket, type KioskSocketDeps, type KioskSocketLike } from "./kioskSocket";

type Client = typeof import("../../shell/client");
type Kiosk = typeof import("../../shell/kiosk");

let box: FakeBox;
let client: Client;
let kiosk: Kiosk;
const stops: (() => void)[] = [];

function start(overrides: Partial<KioskSocketDeps> = {}) {
  const timers = manualTimers();
  const commands: unknown[] = [];
  const order: string[] = [];
  const stop = startKioskActionSocket({
    createSocket: (url) => {
      order.push("socket");
      return new WebSocket(url) as unknown as KioskSocketLike;
    },
    wsBase: client.wsBase,
    getToken: kiosk.ensureKioskToken,
    syncPolicy: async () => void order.push("policy"),
    onActionCommand: (message) => commands.push(message),
    timers,
    ...overrides,
  });
  stops.push(stop);
  return { timers, commands, order, stop };
}

beforeEach(async () => {
  box = await startFakeBox();
  vi.resetModules();
  window.sessionStorage.clear();
  client = await import("../../shell/client");
  kiosk = await import("../../shell/kiosk");
  client.setMeshBase(box.url);
});

afterEach(async () => {
  stops.splice(0).forEach((stop) => stop());
  await box.stop();
});

describe("the kiosk's action-command socket", () => {
  it("syncs the policy, connects with the kiosk token and hands on only action commands", async () => {
    const { commands, order } = start();
    const socket = await box.waitForSocket(1);
    expect(order).toEqual(["policy", "socket"]);
    expect(socket.kind).toBe("kiosk");
    socket.send({ type: "ping" });
    await vi.waitFor(() => expect(socket.received).toEqual([{ type: "pong" }]));
    socket.send({ type: "info", content: "hola" });
    socket.send({ type: "action_command", command: { id: "k1", verb: "screenshot" } });
    await vi.waitFor(() => expect(commands).toHaveLength(1));
    expect(commands[0]).toMatchObject({ command: { id: "k1" } });
    // The token is in the socket's query; the box's printed log never shows it.
    expect(box.printedLog()).toContain("token=%5Bredacted%5D");
  });

  it("ignores a message that is not JSON and stays connected", async () => {
    const { commands } = start();
    const socket = await box.waitForSocket(1);
    socket.send("not json" as unknown);
    socket.send({ type: "action_command", verb: "screenshot" });
    await vi.waitFor(() => expect(commands).toHaveLength(1));
    expect(socket.open).toBe(true);
  });

  it("tries the token again after 5 s when the box refuses a session", async () => {
    box.script("POST", "quick/session", { status: 500, body: { detail: "caída" } });
    const { timers } = start();
    await vi.waitFor(() => expect(timers.delays()).toEqual([5000]));
    timers.fire(5000);
    expect((await box.waitForSocket(1)).kind).toBe("kiosk");
  });

  it("tries again after 5 s when the socket cannot be made, with the token encoded", async () => {
    const urls: string[] = [];
    const { timers } = start({
      getToken: async () => "a b+c/d",
      createSocket: (url) => {
        urls.push(url);
        throw new SyntaxError("bad url");
      },
    });
    await vi.waitFor(() => expect(timers.delays()).toEqual([5000]));
    expect(urls).toEqual([`${client.wsBase()}/api/v1/notifications/ws?token=a%20b%2Bc%2Fd`]);
    timers.fire(5000);
    await vi.waitFor(() => expect(urls).toHaveLength(2));
  });

  it("connects again 3 s after a close, and never once stopped", async () => {
    const { timers, stop } = start();
    const first = await box.waitForSocket(1);
    first.close(1000);
    await vi.waitFor(() => expect(timers.delays()).toEqual([3000]));
    timers.fire(3000);
    const second = await box.waitForSocket(2);
    stop();
    await vi.waitFor(() => expect(second.open).toBe(false));
    expect(timers.delays()).toEqual([]);
    expect(box.sockets()).toHaveLength(2);
  });

  it("closes the socket on an error and connects again 3 s after", async () => {
    const made: KioskSocketLike[] = [];
    const { timers } = start({
      getToken: async () => "t",
      createSocket: () => {
        const socket: KioskSocketLike = {
          send: () => undefined,
          close: vi.fn(() => socket.onclose?.({})),
          onmessage: null,
          onclose: null,
          onerror: null,
        };
        made.push(socket);
        return socket;
      },
    });
    await vi.waitFor(() => expect(made).toHaveLength(1));
    made[0].onerror?.({});
    expect(made[0].close).toHaveBeenCalledTimes(1);
    expect(timers.delays()).toEqual([3000]);
    timers.fire(3000);
    await vi.waitFor(() => expect(made).toHaveLength(2));
  });

  it("makes no socket when stopped while the token was coming", async () => {
    const pending: { release: ((token: string) => void) | null } = { release: null };
    const created = vi.fn();
    const { stop, timers } = start({
      getToken: () => new Promise((resolve) => (pending.release = resolve)),
      createSocket: created,
    });
    await vi.waitFor(() => expect(pending.release).not.toBeNull());
    stop();
    pending.release?.("t");
    // Past the token's answer and everything it set off.
    await new Promise((resolve) => setTimeout(resolve));
    expect(created).not.toHaveBeenCalled();
    expect(timers.delays()).toEqual([]);
  });
});
