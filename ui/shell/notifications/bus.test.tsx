import { renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { seedSignal } from "../../../tests/fakebox/routes/whatsapp";
import { notificationScene } from "../../testing/notificationScene";

const scene = notificationScene({ desktop: true });
const wrapper = scene.providerFor("p-ana");

beforeEach(() => scene.signIn("p-ana"));

const emitted = (event: string) =>
  scene.host.calls
    .filter((c) => c.name === "shell.event.emit" && c.args.event === event)
    .map((c) => c.args.payload);

describe("the island bus", () => {
  it("shows each notification on the island with its quick actions", async () => {
    renderHook(() => scene.notifications.useNotification(), { wrapper });
    const socket = await scene.box.waitForSocket(1);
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
    [
      "quick actions without a signal go without them",
      { type: "info", id: "n1", content: "Hola", metadata: { actions: ["schedule", "dismiss"] } },
      { title: "Notificación", body: "Hola", deeplink: null, actions: [], signalId: null },
    ],
    [
      "a notice without content or metadata gets the defaults",
      { type: "nuevo_tipo", id: "n2", metadata: null },
      { title: "Velmora", body: "", deeplink: null, actions: [], signalId: null },
    ],
  ])("sends the island a notice: %s", async (_, message, notice) => {
    renderHook(() => scene.notifications.useNotification(), { wrapper });
    const socket = await scene.box.waitForSocket(1);
    socket.send(message);
    await waitFor(() => expect(emitted("island:notify")).toEqual([notice]));
  });

  it.each([
    ["schedule", "Agendado"],
    ["dismiss", "Ignorado"],
  ])("posts the island's %s with the id encoded and acknowledges with %s", async (action, ack) => {
    // The box acts only on a signal it holds; this one's id needs encoding in the path.
    seedSignal(scene.box, { id: "sig/../1", when_at: "2026-12-17T10:00:00" });
    renderHook(() => scene.notifications.useNotification(), { wrapper });
    await scene.box.waitForSocket(1);
    scene.host.emit("island:action", { signalId: "sig/../1", action });
    await waitFor(() => expect(emitted("island:flash")).toEqual([ack]));
    const [sent] = scene.box.log.filter((e) => e.path.startsWith("/api/v1/whatsapp/"));
    expect(sent.path).toBe(`/api/v1/whatsapp/signals/sig%2F..%2F1/${action}`);
    expect(sent.body).toEqual({});
  });

  it("ignores an island action it does not know", async () => {
    renderHook(() => scene.notifications.useNotification(), { wrapper });
    await scene.box.waitForSocket(1);
    scene.host.emit("island:action", { signalId: "sig-1", action: "delete" });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(scene.box.log.some((e) => e.path.includes("whatsapp"))).toBe(false);
  });
});

describe("useNceStatus", () => {
  it("starts from the box's status and follows the socket's events to the end", async () => {
    scene.box.state.nce = {
      is_running: true,
      current_step: 2,
      total_steps: 5,
      current_profile: "Ana",
    };
    const finished = vi.fn();
    window.addEventListener("rem-nce-finished", finished);
    const { result } = renderHook(() => scene.notifications.useNceStatus(), { wrapper });
    await waitFor(() => expect(result.current).toMatchObject({ isRunning: true, currentStep: 2 }));
    const socket = await scene.box.waitForSocket(1);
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
