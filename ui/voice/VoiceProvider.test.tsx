import { act, cleanup, render, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { AssistantConfigProvider } from "../shell/client";
import { closeBox, signedInBox } from "../testing/signedInBox";
import type { IslandLink } from "./engine/island";
import type { Microphone } from "./engine/port";
import { useVoiceBusySource, useVoiceBusyState, VoiceBusyProvider } from "./VoiceBusyProvider";
import { VoiceProvider } from "./VoiceProvider";
import { useVoice, type Voice } from "./voiceEngine";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  cleanup();
  await closeBox(box);
});

function fakeIsland() {
  const calls: [string, unknown][] = [];
  let hello: (() => void) | null = null;
  const island: IslandLink = {
    state: (state) => calls.push(["state", state]),
    amplitude: (level) => calls.push(["amplitude", level]),
    voz: (captions) => calls.push(["voz", captions]),
    reposition: () => calls.push(["reposition", null]),
    mainVisibility: () => calls.push(["visible", null]),
    onHello(handler) {
      hello = handler;
      return () => (hello = null);
    },
  };
  return { island, calls, hello: () => hello?.() };
}

const silentMicrophone = (): Microphone => ({
  open: async () => true,
  audioNow: () => 0,
  record: () => ({ stop: () => undefined }),
  level: () => 0,
  onBlock: () => undefined,
  close: () => undefined,
});

const seen: { voice: Voice | null; busyLabel: string; setChatBusy: (busy: boolean) => void } = {
  voice: null,
  busyLabel: "",
  setChatBusy: () => undefined,
};

function Probe() {
  const [chatBusy, setChatBusy] = useState(false);
  useVoiceBusySource("text-chat", "Chat de texto", chatBusy);
  seen.voice = useVoice();
  seen.busyLabel = useVoiceBusyState().busyLabel;
  seen.setChatBusy = setChatBusy;
  return null;
}

function mount() {
  const link = fakeIsland();
  render(
    <AssistantConfigProvider>
      <VoiceBusyProvider>
        <VoiceProvider island={link.island} microphone={silentMicrophone}>
          <Probe />
        </VoiceProvider>
      </VoiceBusyProvider>
    </AssistantConfigProvider>,
  );
  return link;
}

const raise = (name: string, detail: unknown = null) =>
  act(() => void window.dispatchEvent(new CustomEvent(name, { detail })));
const voice = () => {
  if (!seen.voice) throw new Error("not mounted");
  return seen.voice;
};

describe("the voice provider", () => {
  it("starts on the talk hotkey, reports the engine up and tells the island once per phase", async () => {
    const link = mount();
    expect(link.calls).toEqual([
      ["state", "idle"],
      ["voz", { oye: "", dice: "", hace: "" }],
    ]);
    raise("desktop-hotkey-mic");
    await waitFor(() => expect(voice().state).toBe("listening"));
    expect(seen.busyLabel).toBe("Escuchando");
    const told = () => link.calls.filter(([name]) => name !== "amplitude");
    expect(told().slice(2)).toEqual([
      ["state", "listening"],
      ["reposition", null],
    ]);
    link.calls.length = 0;
    act(() => link.hello());
    expect(told()).toEqual([
      ["state", "listening"],
      ["voz", { oye: "", dice: "", hace: "" }],
      ["visible", null],
    ]);
  });

  it("speaks a notice under the default label, only when it has text", async () => {
    const link = mount();
    raise("voice-announce", { text: "  " });
    expect(voice().state).toBe("idle");
    raise("voice-announce", { text: "Llegó un correo" });
    await waitFor(() => expect(voice().state).toBe("speaking"));
    expect(voice()).toMatchObject({ transcript: "Asistente", response: "Llegó un correo" });
    expect(link.calls).toContainEqual(["state", "speaking"]);
    expect(link.calls).toContainEqual([
      "voz",
      { oye: "Asistente", dice: "Llegó un correo", hace: "" },
    ]);
  });

  it("turns conversation mode on and off from its hotkey, and a busy chat ends it as busy", async () => {
    mount();
    raise("desktop-hotkey-conversation");
    await waitFor(() =>
      expect(voice()).toMatchObject({ conversationMode: true, state: "listening" }),
    );
    raise("desktop-hotkey-conversation");
    await waitFor(() => expect(voice().conversationEnd?.reason).toBe("manual"));

    raise("desktop-hotkey-conversation");
    await waitFor(() => expect(voice().conversationMode).toBe(true));
    act(() => seen.setChatBusy(true));
    await waitFor(() => expect(voice().conversationEnd?.reason).toBe("ocupado"));
    expect(voice().state).toBe("idle");
    expect(seen.busyLabel).toBe("Chat de texto");
  });

  it("switches thinking for the screens", async () => {
    mount();
    expect(voice().think).toBe(false);
    act(() => voice().setThink(true));
    expect(voice().think).toBe(true);
  });
});
