import { act, cleanup, render, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../tests/fakebox";
import { makeWavBase64, voiceControls } from "../../tests/fakebox/routes/voice";
import { clearSession, setMeshBase, setSessionTokens } from "../shell/client";
import { clearKioskToken, kioskFetch } from "../shell/kiosk";
import type { AudioOutput, ClipEnd } from "./audioOutput";
import { SpeechQueueKeeper } from "./SpeechQueueKeeper";
import { useTtsQueue } from "./useTtsQueue";

let box: FakeBox;
let plays: { url: string; metered: boolean; end(result?: ClipEnd): void; ended: ClipEnd | null }[];
let released: number;

const speakers = (): AudioOutput => ({
  play(url, metered) {
    let resolve: (end: ClipEnd) => void = () => undefined;
    const done = new Promise<ClipEnd>((r) => (resolve = r));
    const clip = {
      url,
      metered,
      ended: null as ClipEnd | null,
      end(result: ClipEnd = "ended") {
        if (clip.ended) return;
        clip.ended = result;
        resolve(result);
      },
    };
    plays.push(clip);
    return { done, stop: () => clip.end("stopped") };
  },
  level: () => 0.25,
  release: () => (released += 1),
});

beforeEach(async () => {
  box = await startFakeBox();
  setMeshBase(box.url);
  const reply = box.state.sessionReply("p-ana", null);
  await setSessionTokens(String(reply.access_token), String(reply.refresh_token));
  plays = [];
  released = 0;
  // jsdom has no object URLs; the speakers here never read them.
  let next = 0;
  URL.createObjectURL = () => `blob:test/${(next += 1)}`;
  URL.revokeObjectURL = () => undefined;
});

afterEach(async () => {
  cleanup();
  clearKioskToken();
  await clearSession();
  await box.stop();
});

const texts = () => voiceControls(box).texts;

describe("useTtsQueue", () => {
  it("cuts the voice the moment the mute turns on, and stays quiet while it holds", async () => {
    const { result, rerender } = renderHook(
      ({ muted }) => useTtsQueue({ muted, output: speakers }),
      {
        initialProps: { muted: false },
      },
    );
    act(() => void result.current.play("Una respuesta larga.", 2));
    await waitFor(() => expect(plays).toHaveLength(1));
    expect(result.current).toMatchObject({ playingIndex: 2, isPlaying: true });

    rerender({ muted: true });
    expect(plays[0].ended).toBe("stopped");
    expect(result.current).toMatchObject({ playingIndex: null, isPlaying: false });
    act(() => result.current.addToQueue(makeWavBase64(100)));
    await act(() => result.current.play("Otra.", 3));
    expect(plays).toHaveLength(1);
    expect(texts()).toHaveLength(1);
  });

  it("drops an answer's chunks while the box is silenced, and the answer still finishes", async () => {
    voiceControls(box).silence = "until_off";
    const { result } = renderHook(() => useTtsQueue({ output: speakers }));
    await waitFor(() => expect(box.requests("GET", "silent-mode")).toHaveLength(1));
    const finished = vi.fn();
    await waitFor(() => {
      result.current.addToQueue(makeWavBase64(100));
      expect(plays).toEqual([]);
    });
    act(() => {
      result.current.setOnQueueEmpty(finished);
      result.current.markStreamFinished();
    });
    expect(finished).toHaveBeenCalledTimes(1);
    expect(result.current.isPlaying).toBe(false);
  });

  it("speaks for the kiosk through its own request and path, with the kiosk token", async () => {
    await clearSession();
    const { result } = renderHook(() =>
      useTtsQueue({
        fetcher: kioskFetch,
        synthesizePath: "/quick/voice/synthesize",
        output: speakers,
      }),
    );
    act(() => void result.current.play("Hola desde el kiosko."));
    await waitFor(() => expect(plays).toHaveLength(1));
    expect(texts().map((record) => record.path)).toEqual(["quick/voice/synthesize"]);
    expect(box.requests("POST", "quick/voice/synthesize")[0].headers.authorization).toMatch(
      /^Bearer /,
    );
    expect(box.requests("POST", "voice/synthesize")).toEqual([]);
    act(() => plays[0].end());
    await waitFor(() => expect(result.current.isPlaying).toBe(false));
  });

  it("meters streamed chunks only, and gives the speakers back on unmount", async () => {
    const { result, unmount } = renderHook(() => useTtsQueue({ output: speakers }));
    act(() => result.current.addToQueue(makeWavBase64(100)));
    expect(plays.map((clip) => clip.metered)).toEqual([true]);
    expect(result.current.getTTSAmplitude()).toBe(0.25);
    unmount();
    expect(plays[0].ended).toBe("stopped");
    expect(released).toBe(1);
  });
});

describe("SpeechQueueKeeper", () => {
  it("only keeps silent mode polled", async () => {
    const { container } = render(<SpeechQueueKeeper />);
    await waitFor(() => expect(box.requests("GET", "silent-mode")).toHaveLength(1));
    expect(container.innerHTML).toBe("");
    expect(box.requests("POST", "voice/synthesize")).toEqual([]);
  });
});
