import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { voiceControls } from "../../../tests/fakebox/routes/voice";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import {
  NO_MICROPHONE_ALERT,
  TRANSCRIBE_FAILED_ALERT,
  transcribeSignedIn,
  type ClassicVoiceDeps,
  type Heard,
} from "./classicVoice";
import { VoiceNoteButton } from "./VoiceNoteButton";

afterEach(cleanup);

function fakeDeps(options: { refuse?: boolean; heard?: Heard | Error } = {}) {
  const tracks: { stopped: boolean }[] = [];
  const alerts: string[] = [];
  let grant: (() => void) | null = null;
  let answer: ((heard: Heard) => void) | null = null;
  const deps: ClassicVoiceDeps = {
    openMicrophone: () =>
      new Promise<MediaStream>((resolve, reject) => {
        if (options.refuse) {
          reject(new DOMException("no", "NotAllowedError"));
          return;
        }
        grant = () => {
          const track = {
            stopped: false,
            stop() {
              this.stopped = true;
            },
          };
          tracks.push(track);
          resolve({ getTracks: () => [track] } as unknown as MediaStream);
        };
      }),
    record: () => ({ finish: () => Promise.resolve(new Blob(["x"])), cancel: () => undefined }),
    transcribe: () => {
      const heard = options.heard;
      if (heard instanceof Error) return Promise.reject(heard);
      if (heard !== undefined) return Promise.resolve(heard);
      return new Promise<Heard>((resolve) => (answer = resolve));
    },
    alert: (text) => alerts.push(text),
  };
  return {
    deps,
    tracks,
    alerts,
    grant: () => grant?.(),
    answer: (heard: Heard) => answer?.(heard),
  };
}

const button = () => screen.getByRole<HTMLButtonElement>("button");

async function record(fake: ReturnType<typeof fakeDeps>) {
  fireEvent.click(button());
  await act(async () => fake.grant());
  expect(button().title).toBe("Detener grabación");
}

describe("the voice note", () => {
  it("goes idle, recording, processing (disabled) and back, sending the text, tracks stopped after", async () => {
    const fake = fakeDeps();
    const onSend = vi.fn();
    const onTranscription = vi.fn();
    render(<VoiceNoteButton deps={fake.deps} onSend={onSend} onTranscription={onTranscription} />);
    expect(button().title).toBe("Grabar mensaje de voz");
    await record(fake);
    fireEvent.click(button());
    await waitFor(() => expect(button().title).toBe("Procesando audio…"));
    expect(button().disabled).toBe(true);
    expect(fake.tracks[0].stopped).toBe(false);
    await act(async () => fake.answer("Recuérdame comprar pan"));
    expect(button().title).toBe("Grabar mensaje de voz");
    expect(onSend).toHaveBeenCalledWith("Recuérdame comprar pan");
    expect(onTranscription).not.toHaveBeenCalled();
    expect(fake.tracks[0].stopped).toBe(true);
  });

  it("gives the text to onTranscription when there is no onSend", async () => {
    const fake = fakeDeps({ heard: "hola" });
    const onTranscription = vi.fn();
    render(<VoiceNoteButton deps={fake.deps} onTranscription={onTranscription} />);
    await record(fake);
    fireEvent.click(button());
    await waitFor(() => expect(onTranscription).toHaveBeenCalledWith("hola"));
  });

  it.each<[string, { refuse?: boolean; heard?: Heard | Error }, string[]]>([
    ["a refused microphone", { refuse: true }, [NO_MICROPHONE_ALERT]],
    ["a failed transcription", { heard: null }, [TRANSCRIBE_FAILED_ALERT]],
    ["a transcription that throws", { heard: new Error("sin red") }, [TRANSCRIBE_FAILED_ALERT]],
    ["an empty text", { heard: "" }, []],
  ])("after %s: nothing sent, its alert if any, idle", async (_name, options, alerts) => {
    const fake = fakeDeps(options);
    const onSend = vi.fn();
    render(<VoiceNoteButton deps={fake.deps} onSend={onSend} />);
    fireEvent.click(button());
    if (!options.refuse) {
      await act(async () => fake.grant());
      fireEvent.click(button());
    }
    await waitFor(() => expect(button().title).toBe("Grabar mensaje de voz"));
    await waitFor(() => expect(fake.alerts).toEqual(alerts));
    expect(onSend).not.toHaveBeenCalled();
    expect(fake.tracks.every((track) => track.stopped)).toBe(true);
  });

  it("opens one stream for two clicks during the microphone prompt, and none while disabled", async () => {
    const fake = fakeDeps({ heard: "" });
    const { rerender } = render(<VoiceNoteButton deps={fake.deps} disabled />);
    fireEvent.click(button());
    await act(async () => fake.grant());
    expect(fake.tracks).toHaveLength(0);
    rerender(<VoiceNoteButton deps={fake.deps} />);
    fireEvent.click(button());
    fireEvent.click(button());
    await act(async () => fake.grant());
    expect(fake.tracks).toHaveLength(1);
  });

  it("stops the microphone when the input bar goes while recording", async () => {
    const fake = fakeDeps();
    const { unmount } = render(<VoiceNoteButton deps={fake.deps} />);
    await record(fake);
    unmount();
    expect(fake.tracks[0].stopped).toBe(true);
  });
});

describe("the signed-in transcription", () => {
  let box: FakeBox;
  beforeEach(async () => {
    // jsdom's Blob, File and FormData are not the ones Node's fetch can send.
    const { Blob: NodeBlob, File: NodeFile } = await import("node:buffer");
    const NodeFormData = (await new Response(new URLSearchParams("a=1")).formData()).constructor;
    vi.stubGlobal("FormData", NodeFormData);
    vi.stubGlobal("File", NodeFile);
    vi.stubGlobal("Blob", NodeBlob);
    box = await signedInBox();
  });
  afterEach(async () => {
    vi.unstubAllGlobals();
    await closeBox(box);
  });

  it.each([
    ["audio/mp4", 200, { text: " hola " }, "recording.m4a", "hola"],
    ["audio/webm;codecs=opus", 200, { text: "" }, "recording.webm", ""],
    ["audio/webm", 500, { detail: "caído" }, "recording.webm", null],
    ["audio/webm", 423, { detail: { reason: "rem" } }, "recording.webm", null],
  ])(
    "a %s recording answered %i as %j is sent as %s and heard as %j",
    async (type, status, body, fileName, heard) => {
      voiceControls(box).pathReplies["voice/transcribe"].push({ status, body });
      expect(await transcribeSignedIn(new Blob([new Uint8Array(900)], { type }))).toBe(heard);
      expect(voiceControls(box).transcriptions).toEqual([
        { fileName, type: type.split(";")[0], bytes: 900, language: "es" },
      ]);
    },
  );
});
