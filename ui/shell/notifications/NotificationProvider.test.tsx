import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { withRenderErrorsExpected } from "../testing/renderErrors";

type Client = typeof import("../client");
type Provider = typeof import("./NotificationProvider");

let box: FakeBox;
let client: Client;
let provider: Provider;

beforeEach(async () => {
  box = await startFakeBox();
  vi.resetModules();
  window.sessionStorage.clear();
  window.localStorage.setItem("notif_sound", "false");
  client = await import("../client");
  provider = await import("./NotificationProvider");
  client.setMeshBase(box.url);
});

afterEach(async () => {
  // Vitest runs without globals, so the library cannot unmount by itself: a tree left mounted would
  // render again with the next test's freshly imported modules and their empty contexts.
  cleanup();
  window.localStorage.clear();
  await box.stop();
});

async function signIn(profileId: string) {
  const reply = box.state.sessionReply(profileId, null);
  await client.setSessionTokens(String(reply.access_token), String(reply.refresh_token));
}

describe("NotificationProvider", () => {
  it("reconnects as the new profile after a switch, so the old one's notices stay away", async () => {
    await signIn("p-ana");
    const seen: unknown[] = [];
    let profileId = "p-ana";
    const wrapper = ({ children }: { children: ReactNode }) => (
      <provider.NotificationProvider profileId={profileId}>
        {children}
      </provider.NotificationProvider>
    );
    const { result, rerender, unmount } = renderHook(
      () => provider.useNotifications((m) => seen.push(m.id)),
      { wrapper },
    );
    const ana = await box.waitForSocket(1);
    await waitFor(() => expect(result.current.isConnected).toBe(true));
    box.notify({ type: "info", id: "for-ana", content: "A" }, "p-ana");
    await waitFor(() => expect(seen).toEqual(["for-ana"]));

    await act(async () => {
      await signIn("p-luis");
      profileId = "p-luis";
      rerender();
    });
    const luis = await box.waitForSocket(2);
    expect(luis.profileId).toBe("p-luis");
    await waitFor(() => expect(ana.open).toBe(false));
    await waitFor(() => expect(result.current.isConnected).toBe(true));
    box.notify({ type: "info", id: "for-ana-2", content: "A" }, "p-ana");
    box.notify({ type: "info", id: "for-luis", content: "L" }, "p-luis");
    await waitFor(() => expect(seen).toEqual(["for-ana", "for-luis"]));
    unmount();
    await waitFor(() => expect(luis.open).toBe(false));
  });

  it("survives the box refusing an expired token: renews it and keeps receiving", async () => {
    await signIn("p-ana");
    const seen: unknown[] = [];
    const wrapper = ({ children }: { children: ReactNode }) => (
      <provider.NotificationProvider profileId="p-ana">{children}</provider.NotificationProvider>
    );
    const { result } = renderHook(() => provider.useNotifications((m) => seen.push(m.id)), {
      wrapper,
    });
    const first = await box.waitForSocket(1);
    await waitFor(() => expect(result.current.isConnected).toBe(true));
    // The token runs out while the socket is up; the next connection offers it and gets 4001.
    box.clock.advance(box.state.accessTtlSeconds * 1000 + 1000);
    first.drop();
    const renewed = await box.waitForSocket(2, 5000);
    expect(box.requests("POST", "auth/refresh")).toHaveLength(1);
    expect(box.log.filter((e) => e.method === "WS")).toHaveLength(3);
    await waitFor(() => expect(result.current.isConnected).toBe(true));
    renewed.send({ type: "info", id: "after-4001", content: "Sigo aquí" });
    await waitFor(() => expect(seen).toEqual(["after-4001"]));
  });

  it("hands on every notification of a burst, not only the last one rendered", async () => {
    await signIn("p-ana");
    const seen: unknown[] = [];
    const wrapper = ({ children }: { children: ReactNode }) => (
      <provider.NotificationProvider profileId="p-ana">{children}</provider.NotificationProvider>
    );
    renderHook(() => provider.useNotifications((m) => seen.push(m.id)), { wrapper });
    const socket = await box.waitForSocket(1);
    for (const id of ["n1", "n2", "n3", "n4"]) socket.send({ type: "info", id, content: id });
    await waitFor(() => expect(seen).toEqual(["n1", "n2", "n3", "n4"]));
  });

  it("sends a spoken notification to the voice engine as a window event", async () => {
    await signIn("p-ana");
    const announced = vi.fn();
    window.addEventListener("voice-announce", (e) => announced((e as CustomEvent).detail));
    const wrapper = ({ children }: { children: ReactNode }) => (
      <provider.NotificationProvider profileId="p-ana">{children}</provider.NotificationProvider>
    );
    renderHook(() => provider.useNotification(), { wrapper });
    const socket = await box.waitForSocket(1);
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
    const wrapper = ({ children }: { children: ReactNode }) => (
      <provider.NotificationProvider>{children}</provider.NotificationProvider>
    );
    const { result } = renderHook(() => provider.useNotification(), { wrapper });
    expect(result.current.status).toBe("disconnected");
    expect(box.sockets()).toEqual([]);
  });

  it("refuses to be used outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() =>
      withRenderErrorsExpected(() => renderHook(() => provider.useNotification())),
    ).toThrow("useNotification must be used within a NotificationProvider");
  });
});
