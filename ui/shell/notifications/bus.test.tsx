import { cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";

type Client = typeof import("../client");
type Notifications = typeof import("./index");

let box: FakeBox;
let host: FakeHost;
let client: Client;
let notifications: Notifications;

beforeEach(async () => {
  box = await startFakeBox();
  vi.resetModules();
  window.sessionStorage.clear();
  window.localStorage.setItem("notif_sound", "false");
  host = installFakeHost();
  client = await import("../client");
  notifications = await import("./index");
  client.setMeshBase(box.url);
  const reply = box.state.sessionReply("p-ana", null);
  await client.setSessionTokens(String(reply.access_token), String(reply.refresh_token));
});

afterEach(async () => {
  // Vitest runs without globals, so the library cannot unmount by itself: a tree left mounted would
  // render again with the next test's freshly imported modules and their empty contexts.
  cleanup();
  host.remove();
  window.localStorage.clear();
  await box.stop();
});

const wrapper = ({ children }: { children: ReactNode }) => (
  <notifications.NotificationProvider profileId="p-ana">
    {children}
  </notifications.NotificationProvider>
);

const emitted = (event: string) =>
  host.calls
    .filter((c) => c.name === "shell.event.emit" && c.args.event === event)
    .map((c) => c.args.payload);

describe("the island bus", () => {
  it("shows each notification on the island with its quick actions", async () => {
    renderHook(() => notifications.useNotification(), { wrapper });
    const socket = await box.waitForSocket(1);
    socket.send({
      type: "whatsapp_signal",
      id: "w1",
      content: "Luis pregunta por la cena",
      metadata: { signal_id: "sig-1", actions: ["schedule", "dismiss"], deeplink: "/chat" },
    });
    await waitFor(() =>
      expect(emitted("island:notify")).toEqual([
        {
          title: "WhatsApp",
          body: "Luis pregunta por la cena",
          deeplink: "/chat",
          actions: ["schedule", "dismiss"],
          signalId: "sig-1",
        },
      ]),
    );
  });

  it.each([
    ["schedule", "Agendado"],
    ["dismiss", "Ignorado"],
  ])("posts the island's %s with the id encoded and acknowledges with %s", async (action, ack) => {
    renderHook(() => notifications.useNotification(), { wrapper });
    await box.waitForSocket(1);
    host.deliver("island:action", { signalId: "sig/../1", action });
    await waitFor(() => expect(emitted("island:flash")).toEqual([ack]));
    const [sent] = box.log.filter((e) => e.path.startsWith("/api/v1/whatsapp/"));
    expect(sent.path).toBe(`/api/v1/whatsapp/signals/sig%2F..%2F1/${action}`);
    expect(sent.body).toEqual({});
  });

  it("ignores an island action it does not know", async () => {
    renderHook(() => notifications.useNotification(), { wrapper });
    await box.waitForSocket(1);
    host.deliver("island:action", { signalId: "sig-1", action: "delete" });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(box.log.some((e) => e.path.includes("whatsapp"))).toBe(false);
  });
});

describe("useNceStatus", () => {
  it("starts from the box's status and follows the socket's events to the end", async () => {
    box.state.nce = { is_running: true, current_step: 2, total_steps: 5, current_profile: "Ana" };
    const finished = vi.fn();
    window.addEventListener("rem-nce-finished", finished);
    const { result } = renderHook(() => notifications.useNceStatus(), { wrapper });
    await waitFor(() => expect(result.current).toMatchObject({ isRunning: true, currentStep: 2 }));
    const socket = await box.waitForSocket(1);
    // Sent back to back: every event must be applied, not only the last one rendered.
    socket.send({ type: "nce.step_started", current_step: 4 });
    socket.send({ type: "nce.finished", summary: { facts_total: 3, patterns_total: 1 } });
    await waitFor(() => expect(result.current.isRunning).toBe(false));
    expect(result.current.logs.map((l) => l.text)).toEqual([
      "Paso 4/5 · Consolidando memorias",
      "Completado · 3 hechos · 1 patrones",
    ]);
    expect(finished).toHaveBeenCalledTimes(1);
    window.removeEventListener("rem-nce-finished", finished);
  });
});
