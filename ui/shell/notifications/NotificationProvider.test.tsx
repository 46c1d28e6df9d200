import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { notificationScene } from "../../testing/notificationScene";
import { withRenderErrorsExpected } from "../../testing/renderErrors";

const scene = notificationScene();

describe("NotificationProvider", () => {
  it("reconnects as the new profile after a switch, so the old one's notices stay away", async () => {
    await scene.signIn("p-ana");
    const seen: unknown[] = [];
    let profileId = "p-ana";
    const wrapper = ({ children }: { children: ReactNode }) => (
      <scene.notifications.NotificationProvider profileId={profileId}>
        {children}
      </scene.notifications.NotificationProvider>
    );
    const { result, rerender, unmount } = renderHook(
      () => scene.notifications.useNotifications((m) => seen.push(m.id)),
      { wrapper },
    );
    const ana = await scene.box.waitForSocket(1);
    await waitFor(() => expect(result.current.isConnected).toBe(true));
    scene.box.notify({ type: "info", id: "for-ana", content: "A" }, "p-ana");
    await waitFor(() => expect(seen).toEqual(["for-ana"]));

    await act(async () => {
      await scene.signIn("p-luis");
      profileId = "p-luis";
      rerender();
    });
    const luis = await scene.box.waitForSocket(2);
    expect(luis.profileId).toBe("p-luis");
    await waitFor(() => expect(ana.open).toBe(false));
    await waitFor(() => expect(result.current.isConnected).toBe(true));
    scene.box.notify({ type: "info", id: "for-ana-2", content: "A" }, "p-ana");
    scene.box.notify({ type: "info", id: "for-luis", content: "L" }, "p-luis");
    await waitFor(() => expect(seen).toEqual(["for-ana", "for-luis"]));
    unmount();
    await waitFor(() => expect(luis.open).toBe(false));
  });

  it("survives the box refusing an expired token: renews it and keeps receiving", async () => {
    await scene.signIn("p-ana");
    const seen: unknown[] = [];
    const wrapper = scene.providerFor("p-ana");
    const { result } = renderHook(
      () => scene.notifications.useNotifications((m) => seen.push(m.id)),
      {
        wrapper,
      },
    );
    const first = await scene.box.waitForSocket(1);
    await waitFor(() => expect(result.current.isConnected).toBe(true));
    // The token runs out while the socket is up; the next connection offers it and gets 4001.
    scene.box.clock.advance(scene.box.state.accessTtlSeconds * 1000 + 1000);
    first.drop();
    const renewed = await scene.box.waitForSocket(2, 5000);
    expect(scene.box.requests("POST", "auth/refresh")).toHaveLength(1);
    expect(scene.box.log.filter((e) => e.method === "WS")).toHaveLength(3);
    await waitFor(() => expect(result.current.isConnected).toBe(true));
    renewed.send({ type: "info", id: "after-4001", content: "Sigo aquí" });
    await waitFor(() => expect(seen).toEqual(["after-4001"]));
  });

  it("hands on every notification of a burst, not only the last one rendered", async () => {
    await scene.signIn("p-ana");
    const seen: unknown[] = [];
    const wrapper = scene.providerFor("p-ana");
    renderHook(() => scene.notifications.useNotifications((m) => seen.push(m.id)), { wrapper });
    const socket = await scene.box.waitForSocket(1);
    for (const id of ["n1", "n2", "n3", "n4"]) socket.send({ type: "info", id, content: id });
    await waitFor(() => expect(seen).toEqual(["n1", "n2", "n3", "n4"]));
  });

  it("sends a spoken notification to the voice engine as a window event", async () => {
    await scene.signIn("p-ana");
    const announced = vi.fn();
    window.addEventListener("voice-announce", (e) => announced((e as CustomEvent).detail));
    const wrapper = scene.providerFor("p-ana");
    renderHook(() => scene.notifications.useNotification(), { wrapper });
    const socket = await scene.box.waitForSocket(1);
    socket.send({
      type: "daily_briefing",
      id: "b1",
      content: "Buenos días",
      has_audio: true,
      audio_data: "UklGRg==",
    });
    await waitFor(() =>
      expect(announced).toHaveBeenCalledWith({
        label: "Asistente",
        text: "Buenos días",
        audioDataB64: "UklGRg==",
      }),
    );
  });

  it("stays disconnected without an access token", async () => {
    const wrapper = scene.providerFor();
    const { result } = renderHook(() => scene.notifications.useNotification(), { wrapper });
    expect(result.current.status).toBe("disconnected");
    expect(scene.box.sockets()).toEqual([]);
  });

  it("refuses to be used outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() =>
      withRenderErrorsExpected(() => renderHook(() => scene.notifications.useNotification())),
    ).toThrow("useNotification must be used within a NotificationProvider");
  });
});
