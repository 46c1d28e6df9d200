import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { chatLine } from "../../../tests/fakebox/routes/chat";
import { refusedReply, voiceControls } from "../../../tests/fakebox/routes/voice";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { engineScene, type EngineScene } from "../../testing/voiceEngineScene";

let box: FakeBox;

// jsdom's FormData and File are not the ones Node's fetch can send, so the engine gets Node's own;
// a web view has only the one kind.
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

const replies = () => voiceControls(box).engineReplies.recording;
const heard = (text: string) => replies().push({ status: 200, body: { text } });
const uploads = () => voiceControls(box).transcriptions;
const chats = () => box.requests("POST", "chat/stream");
const chatBody = (n = -1) => chats().at(n)?.body as Record<string, unknown>;

/** Speech for 500 ms, then silence until the utterance ends on its own. */
function utterance(scene: EngineScene) {
  scene.level(0.2, 100);
  scene.level(0.2, 500);
  scene.level(0, 600);
  scene.level(0, 2101);
}

async function settled(scene: EngineScene, state: string) {
  await vi.waitFor(() => expect(scene.state().state).toBe(state), { timeout: 5_000 });
}

describe("a spoken turn", () => {
  it("goes from the chime through the box's answer to idle once the speech has played", async () => {
    const scene = engineScene();
    await scene.engine.startListening({ chime: true });
    expect(scene.log).toEqual(["start chime", "wake off", "mic open", "record"]);
    expect(scene.state().state).toBe("listening");

    scene.level(0.2, 100);
    scene.level(0, 200);
    scene.level(0, 1700);
    expect(scene.state().state).toBe("listening");
    scene.level(0, 1701);
    expect(scene.state().state).toBe("processing");

    await vi.waitFor(() => expect(scene.log).toContain("stream finished"), { timeout: 5_000 });
    expect(uploads()).toEqual([
      { fileName: "recording.webm", type: "audio/webm", bytes: 600, language: "es" },
    ]);
    expect(chatBody()).toEqual({
      message: "¿Qué tiempo hace hoy?",
      messages: [{ role: "user", content: "¿Qué tiempo hace hoy?" }],
      voice: "em_santa",
      think: false,
      client_time: "2026-01-05T10:00:00.000Z",
      client_timezone: "America/Mexico_City",
    });
    expect(scene.state()).toMatchObject({
      state: "speaking",
      transcript: "¿Qué tiempo hace hoy?",
      activity: "",
    });
    expect(scene.state().response).toContain("¿Qué tiempo hace hoy?");
    expect(scene.state().conversation.map((e) => [e.id, e.role])).toEqual([
      ["u-t1000", "user"],
      ["a-t1000", "assistant"],
    ]);
    expect(scene.queued).toHaveLength(1);
    expect(scene.events.map((e) => e.name)).toEqual(["voice-turn-saved"]);

    await scene.queueEmptied();
    expect(scene.state().state).toBe("idle");
    expect(scene.timers.delays()).toEqual([200]);
    scene.timers.fire(200);
    expect(scene.log.at(-1)).toBe("wake on");
  });

  it.each([
    ["outside conversation mode, 7,000 ms", false, 7_000, "listening", 0],
    ["outside conversation mode, 7,001 ms", false, 7_001, "processing", 1],
    ["in conversation mode, 7,000 ms", true, 7_000, "listening", 0],
    ["in conversation mode, 7,001 ms", true, 7_001, "idle", 0],
  ])("without speech %s leaves it %s", async (_, conversation, at, state, sent) => {
    const scene = engineScene();
    if (conversation) scene.engine.setConversationMode(true);
    else await scene.engine.startListening();
    await vi.waitFor(() => expect(scene.isRecording()).toBe(true));
    scene.level(0.01, 3_000);
    scene.level(0.01, at);
    expect(scene.state().state).toBe(state);
    // A stream that hears nothing for that long may be one the sound server no longer feeds.
    expect(scene.log.includes("heard nothing")).toBe(at > 7_000);
    await vi.waitFor(() => expect(uploads()).toHaveLength(sent));
    if (conversation && at > 7_000) {
      expect(scene.state().conversationEnd?.reason).toBe("silencio");
      expect(scene.log.slice(-3)).toEqual(["end chime", "recorder stop", "speech stop"]);
      scene.timers.fire(200);
      expect(scene.log.at(-1)).toBe("wake on");
    }
  });

  it("keeps an empty utterance outside conversation mode as an empty message", async () => {
    const scene = engineScene();
    heard("");
    await scene.engine.startListening();
    utterance(scene);
    await vi.waitFor(() => expect(chats()).toHaveLength(1));
    expect(chatBody()).toMatchObject({ message: "", messages: [{ role: "user", content: "" }] });
    await settled(scene, "speaking");
    expect(scene.state().conversation.some((e) => e.role === "user")).toBe(false);
  });

  it.each([
    ["warming up", refusedReply("warming_up"), []],
    ["resting", refusedReply("rem_active", 90), [{ reason: "rem_active", remaining_seconds: 90 }]],
    ["with a text detail", { status: 423, body: { detail: "REM" } }, [{ reason: "rem_active" }]],
  ])(
    "a 423 while the box is %s goes back to idle and to the wake word",
    async (_, reply, blocked) => {
      const scene = engineScene();
      replies().push(reply);
      await scene.engine.startListening();
      utterance(scene);
      await settled(scene, "idle");
      expect(scene.events.filter((e) => e.name === "rem-blocked").map((e) => e.detail)).toEqual(
        blocked,
      );
      expect(chats()).toEqual([]);
      expect(scene.timers.delays()).toEqual([200]);
      scene.timers.fire(200);
      expect(scene.log.at(-1)).toBe("wake on");
    },
  );

  it("a failed transcription ends the conversation with an error and listens for the wake word 300 ms later", async () => {
    const scene = engineScene();
    replies().push({ status: 500, body: { detail: "caído" } });
    scene.engine.setConversationMode(true);
    await vi.waitFor(() => expect(scene.isRecording()).toBe(true));
    utterance(scene);
    await settled(scene, "idle");
    expect(scene.state().conversationEnd?.reason).toBe("error");
    expect(scene.timers.delays()).toEqual([300]);
    scene.timers.fire(300);
    expect(scene.log.at(-1)).toBe("wake on");
  });

  it("a failed chat keeps what was said in the conversation", async () => {
    const scene = engineScene();
    box.script("POST", "chat/stream", { status: 500, body: { detail: "caído" } });
    await scene.engine.sendText("Hola");
    expect(scene.state()).toMatchObject({ state: "idle", transcript: "Hola" });
    expect(scene.state().conversation.map((e) => e.content)).toEqual(["Hola"]);
    expect(scene.timers.delays()).toEqual([300]);
  });
});

describe("conversation mode", () => {
  async function nextTurn(scene: EngineScene) {
    await settled(scene, "idle");
    scene.timers.fire(200);
    await vi.waitFor(() => expect(scene.isRecording()).toBe(true));
    utterance(scene);
  }

  it("records again after an empty utterance and an answer, and two empty ones in a row end it", async () => {
    const scene = engineScene({ micOpens: true });
    for (const text of ["", "hola", "", ""]) heard(text);
    scene.engine.setConversationMode(true);
    expect(scene.log[0]).toBe("start chime");
    await vi.waitFor(() => expect(scene.isRecording()).toBe(true));
    utterance(scene);
    await nextTurn(scene);
    await settled(scene, "speaking");
    await scene.queueEmptied();
    await nextTurn(scene);
    await nextTurn(scene);
    await settled(scene, "idle");
    expect(scene.state().conversationEnd?.reason).toBe("sin texto");
    expect(chats()).toHaveLength(1);
    expect(scene.recordings()).toBe(4);
    scene.timers.fire(200);
    expect(scene.log.at(-1)).toBe("wake on");
  });

  it("a goodbye ends it without the end chime and is still answered", async () => {
    const scene = engineScene();
    heard("Bueno, adiós");
    scene.engine.setConversationMode(true);
    await vi.waitFor(() => expect(scene.isRecording()).toBe(true));
    utterance(scene);
    await vi.waitFor(() => expect(chats()).toHaveLength(1));
    expect(chatBody().message).toBe("Bueno, adiós");
    expect(scene.state().conversationEnd?.reason).toBe("adios");
    expect(scene.log).not.toContain("end chime");
  });

  it("a refused microphone ends it as such", async () => {
    const scene = engineScene({ micOpens: false });
    scene.engine.setConversationMode(true);
    await vi.waitFor(() => expect(scene.state().conversationEnd?.reason).toBe("mic denegado"));
    expect(scene.state().state).toBe("idle");
  });

  it("a suspension ends it and wake detection comes back 500 ms after it lifts", async () => {
    const scene = engineScene();
    scene.engine.setConversationMode(true);
    await vi.waitFor(() => expect(scene.isRecording()).toBe(true));
    scene.engine.setSuspended(true);
    expect(scene.state()).toMatchObject({ state: "idle", conversationMode: false });
    expect(scene.state().conversationEnd?.reason).toBe("ocupado");
    expect(uploads()).toEqual([]);
    scene.engine.setSuspended(false);
    expect(scene.timers.delays()).toEqual([500]);
    scene.timers.fire(500);
    expect(scene.log.at(-1)).toBe("wake on");
  });
});

describe("the talk hotkey", () => {
  it("pressed twice while the microphone opens starts one recording", async () => {
    const scene = engineScene();
    scene.engine.talkHotkey();
    scene.engine.talkHotkey();
    await vi.waitFor(() => expect(scene.state().state).toBe("listening"));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(scene.recordings()).toBe(1);
    expect(scene.log.filter((line) => line === "start chime")).toHaveLength(1);
  });

  it.each([
    ["idle", "listening"],
    ["listening", "processing"],
    ["processing", "processing"],
    ["speaking", "speaking"],
  ])("pressed while %s leaves the engine %s", async (from, to) => {
    const scene = engineScene();
    box.script("POST", "chat/stream", {
      chunks: [
        chatLine({ type: "text", content: "Hola" }),
        chatLine({ type: "audio", content: "UklGRg==" }),
      ],
      chunkDelayMs: 2_000,
    });
    if (from !== "idle") await scene.engine.startListening();
    if (from === "processing") scene.engine.stopRecordingAndProcess();
    if (from === "speaking") {
      utterance(scene);
      await settled(scene, "speaking");
    }
    const recordings = scene.recordings();
    scene.engine.talkHotkey();
    await vi.waitFor(() => expect(scene.state().state).toBe(to));
    expect(scene.recordings()).toBe(recordings + (from === "idle" ? 1 : 0));
    expect(scene.log.filter((l) => l === "start chime")).toHaveLength(from === "idle" ? 1 : 0);
  });
});

describe("the answer stream", () => {
  const bytes = (text: string) => new TextEncoder().encode(text);
  /** A chat answer cut into these byte pieces, through the engine's request function. */
  function streamedScene(pieces: Uint8Array[]) {
    return engineScene({
      fetcher: async (url, init) => {
        if (!url.endsWith("/chat/stream")) return fetch(url, init);
        return new Response(
          new ReadableStream({
            start(controller) {
              for (const piece of pieces) controller.enqueue(piece);
              controller.close();
            },
          }),
        );
      },
    });
  }

  const ANSWER =
    [
      chatLine({ type: "status", content: "Buscando…" }),
      "esto no es JSON\n",
      chatLine({ type: "tool_call", tool: "open_url", args: { url: "https://www.x.com/a" } }),
      chatLine({ type: "tool_call", tool: "open_url", args: { url: "https://www.x.com/a" } }),
      chatLine({ type: "text" }),
      chatLine({ type: "text", content: "Señor, " }),
      chatLine({ type: "tool_call", tool: "web_search" }),
      chatLine({ type: "sources", content: [{ url: "javascript:x" }, { url: "https://b.org/" }] }),
    ].join("") + JSON.stringify({ type: "text", content: "ñandú ✓" });

  it("reads the same answer wherever the bytes are cut, a last line without LF included", async () => {
    const whole = bytes(ANSWER);
    const seen = new Set<string>();
    for (let cut = 1; cut < whole.length; cut += 7) {
      const scene = streamedScene([whole.slice(0, cut), whole.slice(cut)]);
      await scene.engine.sendText("busca");
      const { response, activity, artifacts, conversation } = scene.state();
      seen.add(JSON.stringify({ response, activity, artifacts, conversation }));
    }
    expect(seen.size).toBe(1);
    const scene = streamedScene([whole]);
    await scene.engine.sendText("busca");
    expect(scene.state()).toMatchObject({
      response: "Señor, ñandú ✓",
      activity: "",
      state: "idle",
    });
    expect(scene.state().artifacts).toEqual([
      {
        url: "https://www.x.com/a",
        title: "www.x.com",
        snippet: "",
        kind: "opened",
        domain: "x.com",
      },
      { url: "https://b.org/", title: "b.org", snippet: "", kind: "source", domain: "b.org" },
    ]);
  });

  it.each([
    ["a status", chatLine({ type: "status", content: "Buscando…" }), "Buscando"],
    [
      "an open_url",
      chatLine({ type: "tool_call", tool: "open_url", args: { url: "https://www.x.com/a" } }),
      "Abriendo x.com",
    ],
    [
      "a tool without args",
      chatLine({ type: "tool_call", tool: "get_weather" }),
      "Consultando el clima",
    ],
    ["a tool nobody knows", chatLine({ type: "tool_call", tool: "nuevo" }), "Pensando"],
  ])("shows %s before the answer as %j", async (_, line, activity) => {
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    const scene = engineScene({
      fetcher: async () =>
        new Response(
          new ReadableStream({
            async start(controller) {
              controller.enqueue(bytes(line));
              await held;
              controller.close();
            },
          }),
        ),
    });
    const turn = scene.engine.sendText("hola");
    await vi.waitFor(() => expect(scene.state().activity).toBe(activity));
    release();
    await turn;
  });

  it("keeps the last 10 messages of the history for the next request", async () => {
    const scene = engineScene();
    for (let i = 0; i < 7; i += 1) {
      await scene.engine.sendText(`pregunta ${i}`);
      await settled(scene, "speaking");
      await scene.queueEmptied();
    }
    const messages = chatBody().messages as { content: string }[];
    expect(messages).toHaveLength(11);
    expect(messages[0].content).toBe("pregunta 1");
    expect(messages.at(-1)?.content).toBe("pregunta 6");
  });
});

describe("sending text and reading aloud while a turn runs", () => {
  it("a text sent while listening drops the recording: one chat request, no upload", async () => {
    const scene = engineScene();
    await scene.engine.startListening();
    await scene.engine.sendText("  escrito  ");
    scene.level(0.2, 100);
    scene.level(0, 2000);
    await settled(scene, "speaking");
    expect(uploads()).toEqual([]);
    expect(chats()).toHaveLength(1);
    expect(chatBody().message).toBe("escrito");
  });

  it("reading aloud during a stream cancels it: no later chunk plays and the conversation ends as stopped", async () => {
    const scene = engineScene();
    box.script("POST", "chat/stream", {
      chunks: [
        chatLine({ type: "text", content: "Primero" }),
        chatLine({ type: "audio", content: "UklGRg==" }),
        chatLine({ type: "text", content: " y luego" }),
        chatLine({ type: "audio", content: "UklGRh==" }),
      ],
      chunkDelayMs: 300,
    });
    heard("cuéntame");
    scene.engine.setConversationMode(true);
    await vi.waitFor(() => expect(scene.isRecording()).toBe(true));
    utterance(scene);
    await vi.waitFor(() => expect(scene.state().response).toBe("Primero"));
    await scene.engine.readAloud("Lee esto");
    await new Promise((resolve) => setTimeout(resolve, 1_200));
    expect(scene.queued.length).toBeLessThanOrEqual(1);
    expect(scene.state()).toMatchObject({
      state: "idle",
      response: "Primero",
      conversationMode: false,
    });
    expect(scene.state().conversationEnd?.reason).toBe("parada");
    expect(scene.log).toContain("play Lee esto");
    expect(scene.log).not.toContain("end chime");
    expect(scene.timers.delays()).toEqual([200]);
  });

  it("an interrupt while listening discards the recording", async () => {
    const scene = engineScene();
    await scene.engine.startListening();
    scene.level(0.2, 100);
    scene.engine.interrupt();
    expect(scene.state().state).toBe("idle");
    expect(scene.log.slice(-3)).toEqual(["end chime", "recorder stop", "speech stop"]);
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(uploads()).toEqual([]);
  });
});

describe("announcements", () => {
  it.each([
    ["with audio, until it ends", "UklGRg==", true],
    ["that does not decode", "no-wav", false],
    ["without audio, for 6 s", null, true],
  ])("speaks a notice %s", async (_, audio, spoken) => {
    const scene = engineScene();
    expect(
      scene.engine.announceExternal({ label: "Aviso", text: "Llegó", audioDataB64: audio }),
    ).toBe(spoken);
    if (!spoken) {
      expect(scene.state().state).toBe("idle");
      return;
    }
    expect(scene.state()).toMatchObject({
      state: "speaking",
      transcript: "Aviso",
      response: "Llegó",
    });
    expect(scene.engine.announceExternal({ label: "Otro", text: "No", audioDataB64: null })).toBe(
      false,
    );
    if (audio) scene.finishWav();
    else scene.timers.fire(6_000);
    await settled(scene, "idle");
  });
});

describe("attachments", () => {
  it("go with the next utterance and stay in the conversation as sent", async () => {
    const scene = engineScene();
    scene.engine.attachFile({ id: "", kind: "text", name: "nota.txt", text: "leche" });
    scene.tick(5);
    scene.engine.attachFile({
      id: "",
      kind: "image",
      name: "foto.png",
      base64: "AAAA",
      mime: "image/png",
    });
    expect(scene.state().conversation).toEqual([
      expect.objectContaining({ id: "__attach__", removable: true }),
    ]);
    scene.engine.removeAttachment("f1000-0");
    scene.engine.attachFile({ id: "n2", kind: "text", name: "otra.txt", text: "pan" });
    await scene.engine.sendText("mira");
    expect(chatBody()).toMatchObject({
      images: ["AAAA"],
      files_context: "[ARCHIVO ADJUNTO: otra.txt]\npan",
    });
    expect(scene.state().attachments).toEqual([]);
    expect(scene.state().conversation[0]).toMatchObject({ id: "att-t1005", removable: false });
  });
});
