import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import {
  AssistantConfigProvider,
  clearSession,
  setMeshBase,
  useAssistantConfig,
} from "../../shell/client";
import { kioskFetch } from "../../shell/kiosk";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import type { Microphone } from "./port";
import { useVoiceEngine, type VoiceEngineOptions } from "./useVoiceEngine";

let box: FakeBox;
afterEach(async () => {
  cleanup();
  await closeBox(box);
});

const noMicrophone = (): Microphone => ({
  open: async () => false,
  audioNow: () => 0,
  record: () => null,
  level: () => 0,
  onBlock: () => undefined,
  close: () => undefined,
});

const wrapper = ({ children }: { children: ReactNode }) => (
  <AssistantConfigProvider>{children}</AssistantConfigProvider>
);

const mountEngine = (options: VoiceEngineOptions) =>
  renderHook(() => useVoiceEngine({ microphone: noMicrophone, ...options }), { wrapper });

describe("the engine's request function and paths", () => {
  describe("signed in", () => {
    beforeEach(async () => {
      box = await signedInBox();
    });

    it("asks the signed-in chat with the account's voice and the screens' thinking flag", async () => {
      // The account's voice is known once its settings have been read, not merely asked for.
      const { result } = renderHook(
        () => ({
          engine: useVoiceEngine({ microphone: noMicrophone, think: true }),
          settings: useAssistantConfig(),
        }),
        { wrapper },
      );
      await waitFor(() => expect(result.current.settings.loading).toBe(false));
      await act(() => result.current.engine.sendText("Hola"));
      expect(box.requests("POST", "chat/stream")[0].body).toMatchObject({
        message: "Hola",
        voice: "em_santa",
        think: true,
      });
    });
  });

  describe("on the kiosk", () => {
    beforeEach(async () => {
      box = await startFakeBox();
      await clearSession();
      window.sessionStorage.clear();
      setMeshBase(box.url);
    });

    it("takes the kiosk session's request function and its quick paths", async () => {
      const { result } = mountEngine({
        fetcher: kioskFetch,
        transcribePath: "/quick/voice/transcribe",
        chatPath: "/quick/chat/stream",
        synthesizePath: "/quick/voice/synthesize",
      });
      await act(() => result.current.sendText("Hola"));
      expect(box.requests("POST", "chat/stream")).toEqual([]);
      const [sent] = box.requests("POST", "quick/chat/stream");
      expect(sent.body).toMatchObject({ message: "Hola", voice: "default" });
      await waitFor(() => expect(result.current.response).toContain("Me preguntaste: Hola"));
    });
  });

  it("leaves a refused microphone idle on the talk hotkey", async () => {
    box = await signedInBox();
    const { result } = mountEngine({});
    await act(async () => result.current.talkHotkey());
    expect(result.current.state).toBe("idle");
  });
});
