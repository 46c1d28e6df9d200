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

  async function signIn(profileId = "p-ana") {
    const reply = box.state.sessionReply(profileId, null);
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

  it("takes the assistant's name from the status when signed out, without calling it a failure", async () => {
    box.state.agentName = "Nova";
    const { result } = renderHook(() => client.useAssistantConfig(), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.config.name).toBe("Nova");
    expect(result.current.loadFailed).toBe(false);
    expect(box.requests("GET", "auth/status")).toHaveLength(1);
  });

  it("reads the settings again on each sign-in, and a failed read is retried by the next one", async () => {
    const { result } = renderHook(() => client.useAssistantConfig(), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.config.language).toBe("es");

    box.script("GET", "settings/personality", { status: 500, body: detail.text("Caída") });
    await act(() => signIn());
    await waitFor(() => expect(result.current.loadFailed).toBe(true));
    expect(result.current.loading).toBe(false);

    await act(() => client.clearSession());
    await waitFor(() => expect(result.current.loadFailed).toBe(false));
    box.state.personality.language = "en";
    await act(() => signIn());
    await waitFor(() => expect(result.current.config.language).toBe("en"));
    expect(result.current).toMatchObject({ loading: false, loadFailed: false });
    expect(result.current.config.tone).toBe("friendly");
  });

  it("keeps the settings of the profile signed in last when a switch overtakes a slow read", async () => {
    await signIn("p-ana");
    box.script(
      "GET",
      "settings/personality",
      { delayMs: 300, body: { language: "en", tone: "witty" } },
      { body: { language: "fr", tone: "concise" } },
    );
    const { result } = renderHook(() => client.useAssistantConfig(), { wrapper });
    await act(() => signIn("p-luis"));
    await waitFor(() => expect(box.requests("GET", "settings/personality")).toHaveLength(2));
    await waitFor(() => expect(result.current.loading).toBe(false));
    // The first profile's answer arrives last and must not take over.
    await act(() => new Promise((resolve) => setTimeout(resolve, 400)));
    expect(result.current.config).toMatchObject({ language: "fr", tone: "concise" });
  });

  it("does not read again when the same profile's token is renewed", async () => {
    await signIn();
    const { result } = renderHook(() => client.useAssistantConfig(), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    await act(() => signIn());
    expect(box.requests("GET", "settings/personality")).toHaveLength(1);
  });

  it("refuses to be used outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() =>
      withRenderErrorsExpected(() => renderHook(() => client.useAssistantConfig())),
    ).toThrow("useAssistantConfig must be used inside AssistantConfigProvider");
  });
});
