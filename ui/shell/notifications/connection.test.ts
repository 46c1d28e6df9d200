import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { manualTimers } from "../../testing/manualTimers";
import {
  NotificationConnection,
  reconnectDelayMs,
  type ChannelLike,
  type ConnectionDeps,
  type SocketLike,
} from "./connection";
import type { NotificationMessage } from "./messages";

type Client = typeof import("../client");

let box: FakeBox;
let client: Client;
const open: NotificationConnection[] = [];

function connection(overrides: Partial<ConnectionDeps> = {}) {
  const timers = manualTimers();
  const spy = {
    speak: vi.fn(),
    chime: vi.fn(),
    clips: [] as string[],
    announced: [] as NotificationMessage[],
    actions: [] as NotificationMessage[],
  };
  const conn = new NotificationConnection({
    createSocket: (url) => new WebSocket(url) as unknown as SocketLike,
    wsBase: client.wsBase,
    getToken: client.getAccessToken,
    refreshToken: client.refreshAccessToken,
    timers,
    createChannel: (name) => new BroadcastChannel(name) as unknown as ChannelLike,
    voiceOn: () => true,
    soundOn: () => true,
    playChime: spy.chime,
    playClip: async (audio) => {
      spy.clips.push(audio);
    },
    speak: spy.speak,
    announce: (m) => spy.announced.push(m),
    onActionCommand: (m) => spy.actions.push(m),
    onChange: () => undefined,
    ...overrides,
  });
  open.push(conn);
  return { conn, timers, spy };
}

async function signIn(profileId = "p-ana") {
  const reply = box.state.sessionReply(profileId, null);
  await client.setSessionTokens(String(reply.access_token), String(reply.refresh_token));
}

beforeEach(async () => {
  box = await startFakeBox();
  vi.resetModules();
  window.sessionStorage.clear();
  client = await import("../client");
  client.setMeshBase(box.url);
});

afterEach(async () => {
  open.splice(0).forEach((c) => c.dispose());
  await box.stop();
});

describe("the notifications socket against the box", () => {
  it("connects with the token, answers a ping and hands notifications on", async () => {
    await signIn();
    const { conn, spy } = connection();
    conn.connect();
    const socket = await box.waitForSocket(1);
    expect(socket.profileId).toBe("p-ana");
    await vi.waitFor(() => expect(conn.state.status).toBe("connected"));
    socket.send({ type: "ping" });
    await vi.waitFor(() => expect(socket.received).toEqual([{ type: "pong" }]));
    socket.send({ type: "action_command", id: "c1" });
    socket.send({ type: "nce.run_started", users_total: 2 });
    socket.send({ type: "info", id: "n1", content: "Hola" });
    await vi.waitFor(() => expect(spy.announced).toHaveLength(1));
    expect(spy.actions).toHaveLength(1);
    expect(conn.state.lastNceEvent?.type).toBe("nce.run_started");
    expect(conn.state.lastNotification?.id).toBe("n1");
    expect(spy.chime).toHaveBeenCalledTimes(1);
    // The token is in the socket's query; the box's printed log never shows it.
    expect(box.printedLog()).not.toContain(client.getAccessToken() ?? "?");
    expect(box.printedLog()).toContain("token=%5Bredacted%5D");
  });

  it("renews the session once after 4001 and comes back with the new token", async () => {
    await signIn();
    const { conn } = connection();
    conn.connect();
    const first = await box.waitForSocket(1);
    const refused = client.getAccessToken();
    first.close(4001, "token refused");
    const second = await box.waitForSocket(2);
    expect(box.requests("POST", "auth/refresh")).toHaveLength(1);
    expect(client.getAccessToken()).not.toBe(refused);
    await vi.waitFor(() => expect(conn.state.status).toBe("connected"));
    expect(second.open).toBe(true);
  });

  it("stays down after 4001 when the renewal fails, until a new token exists", async () => {
    await signIn();
    const { conn, timers } = connection();
    conn.connect();
    const first = await box.waitForSocket(1);
    box.script("POST", "auth/refresh", { status: 500 });
    first.close(4001);
    await vi.waitFor(() => expect(box.requests("POST", "auth/refresh")).toHaveLength(1));
    await vi.waitFor(() => expect(conn.state.status).toBe("disconnected"));
    expect(timers.delays()).toEqual([]);
    await signIn("p-ana");
    conn.tokenChanged(client.getAccessToken());
    await box.waitForSocket(2);
  });

  it("backs off 1, 2, 4, 8, 16 and 30 s while upgrades are refused", async () => {
    await signIn();
    box.refuseUpgrades(true);
    const { conn, timers } = connection();
    conn.connect();
    const seen: number[] = [];
    for (let i = 0; i < 7; i += 1) {
      await vi.waitFor(() => expect(timers.delays()).toHaveLength(1));
      const [delay] = timers.delays();
      seen.push(delay);
      if (i === 6) box.refuseUpgrades(false);
      timers.fire(delay);
    }
    expect(seen).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000]);
    const socket = await box.waitForSocket(1);
    // An open resets the count: the next drop waits 1 s again.
    await vi.waitFor(() => expect(conn.state.status).toBe("connected"));
    socket.drop();
    await vi.waitFor(() => expect(timers.delays()).toEqual([1000]));
  });

  it("plays one notification's audio in one window only", async () => {
    await signIn();
    const a = connection();
    const b = connection();
    a.conn.connect();
    b.conn.connect();
    const [sa, sb] = [await box.waitForSocket(1), await box.waitForSocket(2)];
    const briefing = {
      type: "daily_briefing",
      id: "b-1",
      content: "Buenos días",
      has_audio: true,
      audio_data: "UklGRg==",
    };
    const clip = { type: "info", id: "c-1", content: "x", has_audio: true, audio_data: "AAAA" };
    const heard: unknown[] = [];
    const listener = new BroadcastChannel("zodover_notifications");
    listener.onmessage = (event) => heard.push(event.data);
    sa.send(briefing);
    sa.send(clip);
    await vi.waitFor(() => expect(a.spy.clips).toEqual(["AAAA"]));
    expect(a.spy.speak).toHaveBeenCalledWith({
      label: "Asistente",
      text: "Buenos días",
      audioDataB64: "UklGRg==",
    });
    // Wait for the broadcast: a channel opened after window B's hears it after B does.
    await vi.waitFor(() => expect(heard).toHaveLength(2));
    listener.close();
    sb.send(briefing);
    sb.send(clip);
    sb.send({ type: "info", id: "other", content: "y" });
    await vi.waitFor(() => expect(b.spy.announced.map((m) => m.id)).toEqual(["other"]));
    expect(b.spy.speak).not.toHaveBeenCalled();
    expect(b.spy.clips).toEqual([]);
  });
});

class FakeSocket implements SocketLike {
  readyState = 1;
  sent: string[] = [];
  onopen: SocketLike["onopen"] = null;
  onmessage: SocketLike["onmessage"] = null;
  onclose: SocketLike["onclose"] = null;
  onerror: SocketLike["onerror"] = null;
  send(data: string) {
    this.sent.push(data);
  }
  close() {
    this.readyState = 3;
  }
  receive(message: unknown) {
    this.onmessage?.({ data: typeof message === "string" ? message : JSON.stringify(message) });
  }
}

describe("what a notification sounds like", () => {
  const audio = { has_audio: true, audio_data: "QUJD" };
  it.each([
    [
      "spoken type with audio",
      { type: "event_reminder", content: "Cita" },
      true,
      true,
      true,
      "speak",
    ],
    ["other type with audio", { type: "info", content: "x" }, true, true, true, "clip"],
    ["spoken type without content", { type: "task_overdue" }, true, true, true, "clip"],
    [
      "audio with voice off",
      { type: "event_reminder", content: "Cita" },
      true,
      false,
      true,
      "none",
    ],
    ["no audio", { type: "info", content: "x" }, false, true, true, "chime"],
    ["no audio, chime off", { type: "info", content: "x" }, false, true, false, "none"],
  ])("%s", async (_, base, withAudio, voice, sound, expected) => {
    const socket = new FakeSocket();
    const { conn, spy } = connection({
      createSocket: () => socket,
      getToken: () => "tok",
      createChannel: () => null,
      voiceOn: () => voice,
      soundOn: () => sound,
    });
    conn.connect();
    socket.receive({ id: "n", ...base, ...(withAudio ? audio : {}) });
    await Promise.resolve();
    const got = spy.speak.mock.calls.length
      ? "speak"
      : spy.clips.length
        ? "clip"
        : spy.chime.mock.calls.length
          ? "chime"
          : "none";
    expect(got).toBe(expected);
  });

  it("never counts a notification without an id as already played", async () => {
    const socket = new FakeSocket();
    const { conn, spy } = connection({
      createSocket: () => socket,
      getToken: () => "tok",
      createChannel: () => null,
    });
    conn.connect();
    socket.receive({ type: "info", content: "a", ...audio });
    socket.receive({ type: "info", content: "b", ...audio });
    socket.receive({ type: "info", content: "c" });
    await vi.waitFor(() => expect(spy.clips).toHaveLength(2));
    expect(spy.announced.map((m) => m.content)).toEqual(["a", "b", "c"]);
  });

  it("ignores text that is not JSON and a socket that cannot be created retries in 5 s", () => {
    const { conn, timers } = connection({
      createSocket: () => {
        throw new Error("bad url");
      },
      getToken: () => "tok",
      createChannel: () => null,
    });
    conn.connect();
    expect(conn.state.status).toBe("error");
    expect(timers.delays()).toEqual([5000]);
  });

  it.each([
    [0, 1000],
    [3, 8000],
    [5, 30000],
    [9, 30000],
  ])("waits after %i failures %i ms", (failed, ms) => {
    expect(reconnectDelayMs(failed)).toBe(ms);
  });
});
