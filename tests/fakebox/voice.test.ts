// The voice routes stand in for the box in the speech tests, so they must refuse and answer as
// the box does: the wrong token refused, the multipart text read, the notice's headers readable by
// a page of another origin.
import { File as NodeFile } from "node:buffer";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "./index";
import { voiceControls } from "./routes/voice";

const NodeFormData = (await new Response(new URLSearchParams("a=1")).formData())
  .constructor as typeof FormData;

let box: FakeBox;
beforeEach(async () => {
  box = await startFakeBox({ allowedOrigins: ["app://velmora"] });
});
afterEach(async () => {
  await box.stop();
});

const api = (path: string) => `${box.url}/api/v1/${path}`;
const bearer = (token: string) => ({ Authorization: `Bearer ${token}` });
const form = (text: string) => {
  const body = new FormData();
  body.append("text", text);
  body.append("lang", "es");
  return body;
};

describe("synthesis", () => {
  it.each([
    ["voice/synthesize", "user", 200],
    ["voice/synthesize", "kiosk", 401],
    ["voice/synthesize", "none", 401],
    ["quick/voice/synthesize", "kiosk", 200],
    ["quick/voice/synthesize", "none", 401],
  ] as const)("%s with a %s token answers %i", async (path, kind, status) => {
    const token =
      kind === "user"
        ? bearer(box.state.issueAccess("p-ana", null))
        : kind === "kiosk"
          ? bearer(box.state.issueKiosk().token)
          : {};
    const response = await fetch(api(path), {
      method: "POST",
      headers: token,
      body: form("Hola."),
    });
    expect(response.status).toBe(status);
    if (status !== 200) return;
    expect(response.headers.get("content-type")).toBe("audio/wav");
    const bytes = new Uint8Array(await response.arrayBuffer());
    expect(new TextDecoder().decode(bytes.subarray(0, 4))).toBe("RIFF");
    expect(voiceControls(box).texts.map((t) => [t.path, t.text, t.lang])).toEqual([
      [path, "Hola.", "es"],
    ]);
  });
});

describe("silent mode", () => {
  it("counts a timed silence down on the box's clock and ends it", async () => {
    const headers = {
      ...bearer(box.state.issueAccess("p-ana", null)),
      "Content-Type": "application/json",
    };
    const post = await fetch(api("silent-mode"), {
      method: "POST",
      headers,
      body: JSON.stringify({ duration: "5min" }),
    });
    expect(await post.json()).toMatchObject({ engaged: true, seconds_left: 300 });
    box.clock.advance(120_000);
    const get = async () => (await fetch(api("silent-mode"), { headers })).json();
    expect(await get()).toMatchObject({ engaged: true, seconds_left: 180 });
    box.clock.advance(180_000);
    expect(await get()).toEqual({ engaged: false, until: null, seconds_left: 0 });
  });
});

describe("REM notice", () => {
  it("lets a page of another origin read the voice and language of the notice", async () => {
    voiceControls(box).rem.bytes = 150;
    const response = await fetch(api("rem/audio?lang=es"), {
      headers: { ...bearer(box.state.issueAccess("p-ana", null)), Origin: "app://velmora" },
    });
    expect(response.headers.get("access-control-expose-headers")).toMatch(
      /X-REM-Voice.*X-REM-Lang/,
    );
    expect(response.headers.get("x-rem-voice")).toBe("es-MX-Dalia");
    expect((await response.arrayBuffer()).byteLength).toBe(150);
  });
});

describe("transcription scripted per path", () => {
  // jsdom's File is not one Node's fetch can send; a page has only the one kind.
  const recording = (name: string, type: string) => {
    const body = new NodeFormData();
    body.append("audio", new NodeFile([new Uint8Array(2_000)], name, { type }) as unknown as Blob);
    body.append("language", "es");
    return body;
  };
  const post = (path: string, token: string, body = recording("recording.m4a", "audio/mp4")) =>
    fetch(api(path), { method: "POST", headers: bearer(token), body });

  it("answers each path from its own queue whatever the stem, then as before", async () => {
    const user = box.state.issueAccess("p-ana", null);
    const kiosk = box.state.issueKiosk().token;
    const replies = voiceControls(box).pathReplies;
    replies["quick/voice/transcribe"].push({ status: 200, body: { text: "dictado" } });
    replies["voice/transcribe"].push({ status: 200, body: { text: "nota de voz" } });
    const texts = [];
    for (const [path, token] of [
      ["voice/transcribe", user],
      ["quick/voice/transcribe", kiosk],
      ["quick/voice/transcribe", kiosk],
    ]) {
      texts.push(((await (await post(path, token)).json()) as { text: string }).text);
    }
    expect(texts).toEqual(["nota de voz", "dictado", "¿Qué tiempo hace hoy?"]);
    expect(voiceControls(box).transcriptions.map((t) => [t.fileName, t.type, t.language])).toEqual(
      Array(3).fill(["recording.m4a", "audio/mp4", "es"]),
    );
  });

  it.each([
    ["recording.webm", "audio/webm", 200],
    ["recording.m4a", "audio/mp4", 200],
    ["recording.wav", "audio/wav", 415],
  ])("takes %s of type %s on the kiosk's path with %i", async (name, type, status) => {
    voiceControls(box).pathReplies["quick/voice/transcribe"].push({
      status: 200,
      body: { text: "x" },
    });
    const response = await post(
      "quick/voice/transcribe",
      box.state.issueKiosk().token,
      recording(name, type),
    );
    expect(response.status).toBe(status);
  });

  it("refuses one kiosk token on demand and keeps refusing it, while a new one is taken", async () => {
    voiceControls(box).refuseKioskTokenOnce = true;
    const old = box.state.issueKiosk().token;
    expect((await post("quick/voice/transcribe", old)).status).toBe(401);
    expect((await post("quick/voice/transcribe", old)).status).toBe(401);
    expect((await post("quick/voice/transcribe", box.state.issueKiosk().token)).status).toBe(200);
    expect(voiceControls(box).refuseKioskTokenOnce).toBe(false);
  });
});

describe("the voice engine's clips", () => {
  // jsdom's File is not one Node's fetch can send; a web view has only the one kind.
  beforeEach(async () => {
    const { Blob: NodeBlob, File: NodeFile } = await import("node:buffer");
    const NodeFormData = (await new Response(new URLSearchParams("a=1")).formData()).constructor;
    vi.stubGlobal("FormData", NodeFormData);
    vi.stubGlobal("File", NodeFile);
    vi.stubGlobal("Blob", NodeBlob);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  const clip = (name: string, type: string) => {
    const body = new FormData();
    body.append("audio", new File([new Uint8Array(500)], name, { type }));
    body.append("language", "es");
    return body;
  };
  const send = async (path: string, name: string, type: string, token: string) => {
    const response = await fetch(api(path), {
      method: "POST",
      headers: bearer(token),
      body: clip(name, type),
    });
    return { status: response.status, text: ((await response.json()) as { text?: string }).text };
  };

  it.each([
    ["voice/transcribe", "wake.webm", "audio/webm", "oye velmora"],
    ["voice/transcribe", "stop.m4a", "audio/mp4", "para"],
    ["quick/voice/transcribe", "wake.m4a", "audio/mp4", "oye velmora"],
    ["quick/voice/transcribe", "stop.webm", "audio/webm", "para"],
  ])("%s takes %s as %s; by hand it hears %j", async (path, name, type, demo) => {
    const token = path.startsWith("quick/")
      ? box.state.issueKiosk().token
      : box.state.issueAccess("p-ana", null);
    expect(await send(path, name, type, token)).toEqual({ status: 200, text: "" });
    voiceControls(box).demoClips = true;
    expect(await send(path, name, type, token)).toEqual({ status: 200, text: demo });
    const stem = name.replace(/\..*$/, "") as "wake" | "stop";
    voiceControls(box).engineReplies[stem].push({ status: 200, body: { text: "lo de la prueba" } });
    expect(await send(path, name, type, token)).toEqual({ status: 200, text: "lo de la prueba" });
    expect(voiceControls(box).transcriptions.map((t) => [t.fileName, t.type])).toEqual([
      [name, type],
      [name, type],
      [name, type],
    ]);
  });
});

describe("the engines and their voices", () => {
  const json = (token: string, method: string, body?: unknown) => ({
    method,
    headers: { ...bearer(token), "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const ana = () => box.state.issueAccess("p-ana", null);
  const engines = async () =>
    (
      (await (await fetch(api("voice/engines"), json(ana(), "GET"))).json()) as {
        qwen3: { installed: boolean; request?: { action: string }; job: { phase: string } | null };
      }
    ).qwen3;
  const voiceIds = async (engine: string) =>
    (
      (await (await fetch(api(`voice/voices?engine=${engine}`), json(ana(), "GET"))).json()) as {
        voices: { id: string }[];
      }
    ).voices.map((v) => v.id);
  const cloneForm = (name: string, fileName: string) => {
    const body = new NodeFormData();
    body.append("name", name);
    body.append("gender", "female");
    body.append("ref_text", "Hola, soy yo.");
    body.append(
      "audio",
      new NodeFile([new Uint8Array(800)], fileName, { type: "audio/wav" }) as unknown as Blob,
    );
    return body;
  };

  it("walks a download through its phases on the box's clock, then lists Qwen3's voices", async () => {
    const phases: (string | undefined)[] = [];
    expect(await voiceIds("qwen3")).toEqual([]);
    expect((await fetch(api("voice/engines/qwen3/install"), json(ana(), "POST"))).status).toBe(202);
    for (let i = 0; i < 4; i += 1) {
      const state = await engines();
      expect(state.request).toEqual({ action: "install" });
      phases.push(state.job?.phase);
      box.clock.advance(voiceControls(box).qwen3.phaseMs);
    }
    expect(phases).toEqual(["requested", "building", "starting", "downloading_model"]);
    expect(await engines()).toMatchObject({ installed: true });
    expect((await engines()).request).toBeUndefined();
    expect(await voiceIds("qwen3")).toEqual(["clon_velisa", "clon_tomaro"]);
  });

  it("ends a failed download with its detail and a removal with the voice back on Kokoro", async () => {
    const qwen3 = voiceControls(box).qwen3;
    qwen3.failWith = { code: "disk_full", message: "Sin espacio" };
    await fetch(api("voice/engines/qwen3/install"), json(ana(), "POST"));
    box.clock.advance(4 * qwen3.phaseMs);
    expect(await engines()).toMatchObject({
      installed: false,
      job: { phase: "failed", detail: { message: "Sin espacio" } },
    });
    qwen3.installed = true;
    const put = await fetch(
      api("settings/voice"),
      json(ana(), "PUT", { tts_engine: "qwen3", voice_id: "clon_tomaro", speed: 1 }),
    );
    expect(await put.json()).toEqual({ tts_engine: "qwen3", voice_id: "clon_tomaro", speed: 1 });
    await fetch(api("voice/engines/qwen3/uninstall"), json(ana(), "POST"));
    expect((await engines()).job?.phase).toBe("removing");
    box.clock.advance(qwen3.phaseMs);
    expect(await engines()).toMatchObject({ installed: false });
    const setting = await (await fetch(api("settings/voice"), json(ana(), "GET"))).json();
    expect(setting).toMatchObject({ tts_engine: "kokoro", speed: 1 });
  });

  it.each([
    ["a voice of another engine", { tts_engine: "kokoro", voice_id: "clon_velisa" }, 422],
    ["Qwen3 while it is not downloaded", { tts_engine: "qwen3", voice_id: "clon_velisa" }, 422],
    ["an unknown engine", { tts_engine: "piper", voice_id: "x" }, 422],
    ["no voice", { tts_engine: "kokoro" }, 422],
    ["a Kokoro voice", { tts_engine: "kokoro", voice_id: "ef_dora" }, 200],
  ])("answers a setting with %s with %i", async (_, body, status) => {
    expect((await fetch(api("settings/voice"), json(ana(), "PUT", body))).status).toBe(status);
  });

  it.each([
    ["PUT", "settings/voice", { tts_engine: "kokoro", voice_id: "ef_dora" }],
    ["POST", "voice/engines/qwen3/install", undefined],
    ["POST", "voice/engines/qwen3/uninstall", undefined],
  ])("refuses %s %s to someone who is not an administrator", async (method, path, body) => {
    const luis = box.state.issueAccess("p-luis", null);
    const response = await fetch(api(path), json(luis, method, body));
    expect(response.status).toBe(403);
    expect(await response.json()).toEqual({ detail: "Solo el administrador cambia la voz" });
  });

  it("clones a voice from a WAV for an administrator only and lists it without a gender", async () => {
    voiceControls(box).qwen3.installed = true;
    const luis = box.state.issueAccess("p-luis", null);
    const post = (token: string, body: FormData) =>
      fetch(api("voice/clones"), { method: "POST", headers: bearer(token), body });
    expect((await post(luis, cloneForm("Abuela", "abuela.wav"))).status).toBe(403);
    expect((await post(ana(), cloneForm("Abuela", "abuela.mp3"))).status).toBe(415);
    expect((await post(ana(), cloneForm("x".repeat(41), "abuela.wav"))).status).toBe(422);
    const made = await post(ana(), cloneForm("Abuela", "abuela.wav"));
    expect(await made.json()).toEqual({ id: "clone_1", name: "Abuela" });
    expect(voiceControls(box).qwen3.cloneRequests).toEqual([
      {
        name: "Abuela",
        gender: "female",
        refText: "Hola, soy yo.",
        fileName: "abuela.wav",
        type: "audio/wav",
        bytes: 800,
      },
    ]);
    expect(await voiceIds("qwen3")).toEqual(["clon_velisa", "clon_tomaro", "clone_1"]);
  });
});
