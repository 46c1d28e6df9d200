import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { AssistantConfigProvider } from "../../shell/client";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import type { IslandLink } from "../engine/island";
import type { Microphone } from "../engine/port";
import { useVoiceBusyState, VoiceBusyProvider } from "../VoiceBusyProvider";
import { VoiceProvider } from "../VoiceProvider";
import { useVoice, type Voice } from "../voiceEngine";
import type { ConversationDeps } from "./conversation";
import { VoiceConversationOverlay } from "./VoiceConversationOverlay";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  cleanup();
  await closeBox(box);
});

const island: IslandLink = {
  state: () => undefined,
  amplitude: () => undefined,
  voz: () => undefined,
  reposition: () => undefined,
  mainVisibility: () => undefined,
  onHello: () => () => undefined,
};

const silentMicrophone = (): Microphone => ({
  open: async () => true,
  audioNow: () => 0,
  record: () => ({ stop: () => undefined }),
  level: () => 0,
  onBlock: () => undefined,
  close: () => undefined,
});

const seen: { voice: Voice | null; busy: ReturnType<typeof useVoiceBusyState> | null } = {
  voice: null,
  busy: null,
};

/** The chat with its overlay switch; the overlay's timers run only when the test ticks them. */
function Chat(props: { deps: Partial<ConversationDeps>; queue: Record<string, () => void> }) {
  const [open, setOpen] = useState(false);
  seen.voice = useVoice();
  seen.busy = useVoiceBusyState();
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        abrir
      </button>
      {open && (
        <VoiceConversationOverlay
          onClose={() => setOpen(false)}
          sendMessage={() => Promise.resolve()}
          addToQueue={() => undefined}
          isPlaying={false}
          stopTTS={props.queue.stop}
          setOnQueueEmpty={props.queue.setOnQueueEmpty}
          markStreamFinished={() => undefined}
          voiceId="es-MX-Dalia"
          deps={props.deps}
        />
      )}
    </>
  );
}

function mount() {
  const ticks: (() => void)[] = [];
  let now = 0;
  const track = { stopped: false, stop: () => void (track.stopped = true) };
  const queue = { stop: vi.fn(), setOnQueueEmpty: vi.fn() };
  const deps: Partial<ConversationDeps> = {
    openMicrophone: () => Promise.resolve({ getTracks: () => [track] } as unknown as MediaStream),
    openMeter: () => ({ level: () => 0, close: () => undefined }),
    record: () => ({ finish: () => new Promise<Blob>(() => undefined), cancel: () => undefined }),
    every: (_ms, tick) => {
      ticks.push(tick);
      return () => ticks.splice(ticks.indexOf(tick), 1);
    },
    now: () => now,
  };
  render(
    <AssistantConfigProvider>
      <VoiceBusyProvider>
        <VoiceProvider island={island} microphone={silentMicrophone}>
          <Chat deps={deps} queue={queue} />
        </VoiceProvider>
      </VoiceBusyProvider>
    </AssistantConfigProvider>,
  );
  return {
    track,
    queue,
    /** Runs the running timer `times` times, `ms` apart. */
    tick(times: number, ms: number) {
      for (let i = 0; i < times; i += 1) {
        now += ms;
        act(() => ticks[0]?.());
      }
    },
  };
}

const voice = () => seen.voice as Voice;
const busy = () => seen.busy as ReturnType<typeof useVoiceBusyState>;

describe("the voice conversation overlay in the chat", () => {
  it("ends the engine's conversation as busy when it opens and shows each state with its busy label", async () => {
    const scene = mount();
    act(() => void window.dispatchEvent(new CustomEvent("desktop-hotkey-conversation")));
    await waitFor(() => expect(voice().conversationMode).toBe(true));
    fireEvent.click(screen.getByText("abrir"));
    await screen.findByText("Calibrando micrófono...");
    await waitFor(() => expect(voice().conversationEnd?.reason).toBe("ocupado"));
    // The engine's own state names the busy mark until its conversation has ended and it rests.
    await waitFor(() =>
      expect(busy()).toMatchObject({ externalBusy: true, busyLabel: "Calibrando" }),
    );
    scene.tick(20, 50);
    await screen.findByText("Escuchando...");
    expect(busy().busyLabel).toBe("Escuchando");
    scene.tick(20, 100);
    await screen.findByText("Procesando...");
    expect(busy().busyLabel).toBe("Pensando");
  });

  it.each([
    ["Terminar", () => fireEvent.click(screen.getByRole("button", { name: "Terminar" }))],
    ["Escape", () => fireEvent.keyDown(document.activeElement ?? document, { key: "Escape" })],
    ["the busy registry's interrupt", () => act(() => busy().interrupt())],
  ])("closes on %s, releasing the microphone and the speech queue", async (_name, end) => {
    const scene = mount();
    fireEvent.click(screen.getByText("abrir"));
    await screen.findByText("Calibrando micrófono...");
    end();
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(scene.track.stopped).toBe(true);
    expect(scene.queue.stop).toHaveBeenCalled();
    expect(scene.queue.setOnQueueEmpty).toHaveBeenLastCalledWith(null);
    expect(busy().externalBusy).toBe(false);
  });

  it("starts on «Terminar» and, once ended, gives the focus back to what opened it", async () => {
    mount();
    const opener = screen.getByText("abrir");
    opener.focus();
    fireEvent.click(opener);
    await screen.findByText("Calibrando micrófono...");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Terminar" }));
    fireEvent.click(screen.getByRole("button", { name: "Terminar" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(document.activeElement).toBe(opener);
  });

  it("releases the microphone when the chat goes away with it open", async () => {
    const scene = mount();
    fireEvent.click(screen.getByText("abrir"));
    await screen.findByText("Calibrando micrófono...");
    cleanup();
    expect(scene.track.stopped).toBe(true);
  });
});
