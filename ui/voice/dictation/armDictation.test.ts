// The dictation as the main window's page runs it: the host's toggle event, the island's events, the
// kiosk session's transcription on the fake box and the host's paste. Only the microphone, the
// recorder and the beeps are stand-ins.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { voiceControls } from "../../../tests/fakebox/routes/voice";
import { fakeHostForTest } from "../../testing/fakeHost";
import { setMeshBase } from "../../shell/client";
import { clearKioskToken } from "../../shell/kiosk";
import type { FakeHost } from "../../../tests/fake-host";

type Page = typeof import("./pageDictation");

let box: FakeBox;

beforeEach(async () => {
  // jsdom's Blob, File and FormData are not the ones Node's fetch can send; a web view has one kind.
  const { Blob: NodeBlob, File: NodeFile } = await import("node:buffer");
  const NodeFormData = (await new Response(new URLSearchParams("a=1")).formData()).constructor;
  vi.stubGlobal("FormData", NodeFormData);
  vi.stubGlobal("File", NodeFile);
  vi.stubGlobal("Blob", NodeBlob);
  box = await startFakeBox();
  setMeshBase(box.url);
  clearKioskToken();
});

afterEach(async () => {
  vi.unstubAllGlobals();
  clearKioskToken();
  await box.stop();
});

/** A fresh page (the dictation is armed once per page) with stand-ins for the microphone. */
async function armedPage(host: FakeHost, recordingType: string) {
  vi.resetModules();
  const page: Page = await import("./pageDictation");
  const tracks: { stopped: boolean }[] = [];
  let now = 0;
  page.armDictationToggle({
    ...page.pageDictationDeps(),
    openMicrophone: () => {
      const track = Object.assign(new EventTarget(), {
        stopped: false,
        stop() {
          this.stopped = true;
        },
      });
      tracks.push(track);
      return Promise.resolve({ getTracks: () => [track] } as unknown as MediaStream);
    },
    startMeter: () => ({ stop: () => undefined }),
    record: () => ({
      finish: () => Promise.resolve(new Blob([new Uint8Array(3_000)], { type: recordingType })),
      cancel: () => undefined,
    }),
    beep: () => undefined,
    now: () => (now += 1_000),
  });
  const emitted = (event: string) =>
    host
      .callsTo("shell.event.emit")
      .filter((call) => call.args.event === event)
      .map((call) => call.args.payload);
  const press = () => host.emit("desktop:dictation-toggle");
  return { tracks, emitted, press };
}

describe("dictation in the main window", () => {
  it.each([
    ["audio/mp4", "recording.m4a"],
    ["audio/webm;codecs=opus", "recording.webm"],
  ])(
    "sends a %s recording as %s with the kiosk token, renewed once, and pastes the cleaned text",
    async (type, fileName) => {
      const host = fakeHostForTest();
      const scene = await armedPage(host, type);
      voiceControls(box).refuseKioskTokenOnce = true;
      voiceControls(box).pathReplies["quick/voice/transcribe"].push({
        status: 200,
        body: { text: "<|channel|>final<|message|>Hola  desde\nel dictado" },
      });
      scene.press();
      await vi.waitFor(() => expect(scene.emitted("island:state")).toEqual(["dictating"]));
      scene.press();
      await vi.waitFor(() =>
        expect(scene.emitted("island:state")).toEqual(["dictating", "thinking", "idle"]),
      );
      expect(host.callsTo("desktop_paste_text").map((call) => call.args)).toEqual([
        { text: "Hola desde el dictado" },
      ]);
      const [sent] = voiceControls(box).transcriptions;
      expect(sent).toMatchObject({ fileName, type: type.split(";")[0], language: "es" });
      expect(box.requests("POST", "quick/session")).toHaveLength(2);
      expect(scene.tracks.every((track) => track.stopped)).toBe(true);
    },
  );

  it.each([
    ["a failed paste", (host: FakeHost) => host.fail("desktop_paste_text", "sin foco"), 1],
    [
      "a reply that is not JSON",
      () =>
        voiceControls(box).pathReplies["quick/voice/transcribe"].push({
          status: 200,
          body: "<html>",
        }),
      0,
    ],
    [
      "a refused transcription",
      () =>
        voiceControls(box).pathReplies["quick/voice/transcribe"].push({
          status: 500,
          body: { detail: "caído" },
        }),
      0,
    ],
  ])("stays silent after %s and ends idle", async (_name, spoil, pastes) => {
    const host = fakeHostForTest();
    const scene = await armedPage(host, "audio/mp4");
    spoil(host);
    scene.press();
    await vi.waitFor(() => expect(scene.emitted("island:state")).toEqual(["dictating"]));
    scene.press();
    await vi.waitFor(() => expect(scene.emitted("island:state").at(-1)).toBe("idle"));
    expect(host.callsTo("desktop_paste_text")).toHaveLength(pastes);
    expect(scene.tracks.every((track) => track.stopped)).toBe(true);
  });
});
