import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { voiceControls } from "../../tests/fakebox/routes/voice";
import { apiFetch } from "../shell/client";
import { closeBox, signedInBox } from "../testing/signedInBox";
import { wavBlob } from "./pcm/wav";
import {
  dictationUpload,
  engineRecorderType,
  recordingType,
  recordingUpload,
  transcribeRecording,
} from "./transcription";

describe("the recording's file", () => {
  it.each([
    ["recording", "audio/webm", { name: "recording.webm", type: "audio/webm" }],
    ["recording", "audio/webm;codecs=opus", { name: "recording.webm", type: "audio/webm" }],
    ["recording", "audio/mp4", { name: "recording.m4a", type: "audio/mp4" }],
    ["wake", "audio/mp4;codecs=mp4a.40.2", { name: "wake.m4a", type: "audio/mp4" }],
    ["stop", "audio/webm", { name: "stop.webm", type: "audio/webm" }],
    ["recording", "audio/wav", { name: "recording.wav", type: "audio/wav" }],
    ["wake", "audio/wav", { name: "wake.wav", type: "audio/wav" }],
    ["stop", "audio/wav", { name: "stop.wav", type: "audio/wav" }],
    ["recording", "audio/ogg", { name: "recording.webm", type: "audio/webm" }],
    ["recording", "", { name: "recording.webm", type: "audio/webm" }],
  ])("a %s recorded as %j goes up as %j", (stem, type, upload) => {
    expect(recordingUpload(stem, type)).toEqual(upload);
  });

  it.each([
    ["audio/webm;codecs=opus", { name: "dictado.webm", type: "audio/webm" }],
    ["audio/webm", { name: "dictado.webm", type: "audio/webm" }],
    ["audio/mp4", { name: "dictado.m4a", type: "audio/mp4" }],
    ["audio/mp4;codecs=mp4a.40.2", { name: "dictado.m4a", type: "audio/mp4" }],
    ["audio/wav", { name: "dictado.wav", type: "audio/wav" }],
  ])("a %s dictation goes up as %j", (type, upload) => {
    expect(dictationUpload(type)).toEqual(upload);
  });

  it.each([
    [
      "Chromium",
      ["audio/webm;codecs=opus", "audio/webm", "audio/mp4"],
      "audio/webm;codecs=opus",
      "audio/webm",
    ],
    ["WebKitGTK", ["audio/mp4"], "audio/mp4", undefined],
    ["a web view without a recorder type", [] as string[], null, undefined],
  ])("%s: dictation records as %j, the engine asks for %j", (_, supported, dictation, engine) => {
    const isSupported = (type: string) => supported.includes(type);
    expect(recordingType(isSupported)).toBe(dictation);
    expect(engineRecorderType(isSupported)).toBe(engine);
  });
});

describe("the transcription call", () => {
  let box: FakeBox;
  // jsdom's FormData and File are not the ones Node's fetch can send, so the test hands the client
  // Node's own; a web view has only the one kind.
  beforeEach(async () => {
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

  const send = (type: string, stem = "recording") =>
    transcribeRecording({
      audio: new Blob([new Uint8Array(32)], { type }),
      stem,
      language: "es",
      path: "/voice/transcribe",
      fetcher: apiFetch,
    });

  it.each([
    ["audio/webm", "recording.webm", "audio/webm"],
    ["audio/mp4", "recording.m4a", "audio/mp4"],
  ])(
    "sends a %s recording as %s under its own type, with the language",
    async (type, name, sent) => {
      expect(await send(type)).toEqual({ kind: "text", text: "¿Qué tiempo hace hoy?" });
      expect(voiceControls(box).transcriptions).toEqual([
        { fileName: name, type: sent, bytes: 32, language: "es" },
      ]);
    },
  );

  it("sends the fallback's WAV as recording.wav, and the box reads how long it lasts and is loud", async () => {
    // A second of quiet, then half a second of a loud tone.
    const audio = wavBlob([new Int16Array(16_000), new Int16Array(8_000).fill(10_000)], 16_000);
    const bytes = new Uint8Array(await audio.arrayBuffer());
    const result = await transcribeRecording({
      audio: new Blob([bytes], { type: "audio/wav" }),
      stem: "recording",
      language: "es",
      path: "/voice/transcribe",
      fetcher: apiFetch,
    });
    expect(result).toEqual({ kind: "text", text: "¿Qué tiempo hace hoy?" });
    expect(voiceControls(box).transcriptions).toEqual([
      {
        fileName: "recording.wav",
        type: "audio/wav",
        bytes: 44 + 48_000,
        language: "es",
        seconds: 1.5,
        voicedSeconds: 0.5,
      },
    ]);
  });

  it("is refused a WAV that holds no samples the box can read", async () => {
    expect(await send("audio/wav")).toEqual({ kind: "failed", status: 415 });
  });

  it.each([
    ["no text", { status: 200, body: { language: "es" } }, { kind: "text", text: "" }],
    [
      "a text with spaces",
      { status: 200, body: { text: "  hola " } },
      { kind: "text", text: "hola" },
    ],
    [
      "a 423 with its detail",
      { status: 423, body: { detail: { reason: "warming_up", remaining_seconds: 9 } } },
      { kind: "refused", detail: { reason: "warming_up", remaining_seconds: 9 } },
    ],
    [
      "a 423 whose detail is a text",
      { status: 423, body: { detail: "descansando" } },
      { kind: "refused", detail: null },
    ],
    ["a failure", { status: 500, body: { detail: "caído" } }, { kind: "failed", status: 500 }],
  ])("reads %s", async (_, reply, result) => {
    voiceControls(box).engineReplies.recording.push(reply);
    expect(await send("audio/webm")).toEqual(result);
  });

  it("hears the demo questions in turn for recordings and keeps the dictation's own text", async () => {
    const heard = [];
    for (let i = 0; i < 8; i += 1) heard.push(await send("audio/webm"));
    heard.push(await send("audio/webm", "dictado"));
    heard.push(await send("audio/webm", "wake"));
    expect(heard.map((r) => (r.kind === "text" ? r.text : r.kind))).toEqual([
      "¿Qué tiempo hace hoy?",
      "Recuérdame comprar pan",
      "Cuéntame un dato curioso",
      "Muéstrame el video de la playa",
      "Pausa el video",
      "Adelántalo treinta segundos",
      "Ciérralo",
      "¿Qué tiempo hace hoy?",
      "Recuérdame comprar pan",
      "",
    ]);
  });
});
