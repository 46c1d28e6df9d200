import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { detail, startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { withRenderErrorsExpected } from "../../testing/renderErrors";

type Client = typeof import("./index");

let box: FakeBox;
let client: Client;

beforeEach(async () => {
  box = await startFakeBox();
  vi.resetModules();
  window.sessionStorage.clear();
  window.localStorage.clear();
  client = await import("./index");
  client.setMeshBase(box.url);
});

afterEach(async () => {
  // Vitest runs without globals, so the library cannot unmount by itself: a tree left mounted would
  // render again with the next test's freshly imported modules and their empty contexts.
  cleanup();
  await box.stop();
});

describe("useAuth", () => {
  it("boots on mount and signs in with a PIN", async () => {
    const { result } = renderHook(() => client.useAuth());
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current).toMatchObject({ systemInitialized: true, isAuthenticated: false });
    await act(() => result.current.loginPin("p-ana", "1111"));
    expect(result.current).toMatchObject({ isAdmin: true, activeUserId: "p-ana" });
    await act(() => result.current.logout());
    expect(result.current).toMatchObject({ isAuthenticated: false, activeUserId: null });
    expect(box.requests("POST", "auth/logout")).toHaveLength(1);
  });
});

describe("AssistantConfigProvider", () => {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <client.AssistantConfigProvider>{children}</client.AssistantConfigProvider>
  );

  async function signIn() {
    const reply = box.state.sessionReply("p-ana", null);
    await client.setSessionTokens(String(reply.access_token), String(reply.refresh_token));
  }

  it("loads the box's configuration and puts the previous one back when a save fails", async () => {
    await signIn();
    const { result } = renderHook(() => client.useAssistantConfig(), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.config.tone).toBe("friendly");
    box.script("PUT", "settings/personality", {
      status: 422,
      body: detail.list("Tono no válido"),
    });
    await act(async () => {
      await expect(result.current.updateConfig({ tone: "???" })).rejects.toThrow("Tono no válido");
    });
    expect(result.current.config.tone).toBe("friendly");
    await act(() => result.current.updateConfig({ creativity: 0.2 }));
    expect(box.state.personality).toMatchObject({ creativity: 0.2, tone: "friendly" });
  });

  it("takes the assistant's name from the status when signed out, and marks the failed load", async () => {
    box.state.agentName = "Nova";
    const { result } = renderHook(() => client.useAssistantConfig(), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.config.name).toBe("Nova");
    expect(result.current.loadFailed).toBe(true);
    expect(box.requests("GET", "auth/status")).toHaveLength(1);
  });

  it("refuses to be used outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() =>
      withRenderErrorsExpected(() => renderHook(() => client.useAssistantConfig())),
    ).toThrow("useAssistantConfig must be used inside AssistantConfigProvider");
  });
});
