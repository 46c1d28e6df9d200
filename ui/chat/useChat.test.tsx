import { act, cleanup, render, renderHook, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox, ScriptStep } from "../../tests/fakebox";
import { chatLine, everyKindAnswer } from "../../tests/fakebox/routes/chat";
import { writeStorage } from "../platform";
import { ACTIVE_CHAT_KEY } from "./activeChat";
import { CONNECTION_ERROR_TEXT, REST_TEXT } from "./failures";
import { requestKeysWithout } from "./testing/requestKeys";
import { withAsks } from "../testing/asks";
import { closeBox, signedInBox } from "../testing/signedInBox";
import type { ChatMessage, DocumentUpdate } from "./types";
import { GHOST_CLOSED_TEXT, useChat } from "./useChat";

let box: FakeBox;
let stored: ChatMessage[][];
let documents: DocumentUpdate[];

beforeEach(async () => {
  box = await signedInBox();
  stored = [];
  documents = [];
  window.localStorage.clear();
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  await closeBox(box);
});

const mountChat = () =>
  renderHook(() =>
    useChat({
      onMessageStore: (list) => stored.push(list),
      onDocumentUpdated: (update) => documents.push(update),
    }),
  );

type Chat = ReturnType<typeof mountChat>["result"];

const streamed = (lines: Record<string, unknown>[], chunkDelayMs = 0): ScriptStep => ({
  chunks: lines.map(chatLine),
  chunkDelayMs,
});

async function send(result: Chat, text: string, ...rest: unknown[]) {
  await act(async () => {
    await (result.current.sendMessage as (...args: unknown[]) => Promise<void>)(text, ...rest);
  });
}

/** Starts a send and gives its promise, so the test can act while the answer streams. */
function begin(result: Chat, text: string, sendMessage = result.current.sendMessage) {
  let sending: Promise<void> = Promise.resolve();
  act(() => {
    sending = sendMessage(text);
  });
  return sending;
}

const contents = (result: Chat) => result.current.messages.map((m) => [m.role, m.content]);

describe("useChat sending", () => {
  it("sends the request and turns every kind of line into the answer and its side effects", async () => {
    box.script("POST", "chat/stream", streamed(everyKindAnswer()));
    const audio: string[] = [];
    const { result } = mountChat();
    await send(result, "¿Qué hay en mi lista?", "em_santa", (c: string) => audio.push(c), "t-9");

    const [request] = box.requests("POST", "chat/stream");
    expect(Object.keys(request.body as object)).toEqual(
      requestKeysWithout("images", "files_context", "active_document"),
    );
    expect(request.body).toMatchObject({
      message: "¿Qué hay en mi lista?",
      messages: [{ role: "user", content: "¿Qué hay en mi lista?" }],
      incognito: false,
      web_search: false,
      think: true,
    });
    expect(contents(result)).toEqual([
      ["user", "¿Qué hay en mi lista?"],
      [
        "assistant",
        "<think>El usuario pregunta por su lista.</think>Tu lista tiene tres cosas: café, pan y ñoquis 🍝.",
      ],
    ]);
    const last = result.current.messages[1];
    expect(last.createdFiles?.map((f) => f.name)).toEqual(["lista.md"]);
    expect(last.attachedFiles?.map((f) => f.name)).toEqual(["foto.jpg"]);
    expect(last.usage).toEqual({ eval_count: 21, eval_duration: 900_000_000 });
    expect(audio).toEqual(["UklGRg=="]);
    expect(documents).toEqual([{ rel_path: "Documentos/lista.md", content: "# Lista" }]);
    expect(result.current.memorySaved).toBe("Te gustan los ñoquis");
    expect(result.current.itemChanged).toMatchObject({ op: "item_updated", item: { id: 7 } });
    expect(result.current.lastAssistantMsg?.content).toBe(last.content);
    expect(result.current.isLoading).toBe(false);
    expect(result.current.loadingStatus).toBeNull();
    expect(stored).toEqual([result.current.messages]);
    expect(result.current.messages[0].timestamp).toMatch(/^\d\d:\d\d$/);
  });

  it("shows the status while waiting and clears it when text comes", async () => {
    box.script(
      "POST",
      "chat/stream",
      streamed(
        [
          { type: "status", content: "Buscando", icon: "search" },
          { type: "text", content: "Ya" },
        ],
        300,
      ),
    );
    const { result } = mountChat();
    const sending = begin(result, "hola");
    await waitFor(() =>
      expect(result.current.loadingStatus).toEqual({ text: "Buscando", icon: "search" }),
    );
    expect(result.current.isLoading).toBe(true);
    await act(() => sending);
    expect(result.current.loadingStatus).toBeNull();
    expect(contents(result)[1]).toEqual(["assistant", "Ya"]);
  });

  it("loses no update of a stream of many small chunks", async () => {
    const lines = Array.from({ length: 300 }, (_, i) => ({
      type: i < 100 ? "thinking" : "text",
      content: `${i},`,
    }));
    box.script("POST", "chat/stream", streamed(lines, 1));
    const { result } = mountChat();
    await send(result, "cuenta");
    const reasoning = lines
      .slice(0, 100)
      .map((l) => l.content)
      .join("");
    const text = lines
      .slice(100)
      .map((l) => l.content)
      .join("");
    expect(contents(result)[1]).toEqual(["assistant", `<think>${reasoning}</think>${text}`]);
  });

  it("marks the user message with its attachments and sends their data only in the request", async () => {
    const { result } = mountChat();
    const attachments = [
      { name: "a.png", type: "image", base64: "IMG", thumb: "TH" },
      { name: "b.txt", type: "document", text: "hola b" },
    ];
    await send(result, "¿qué ves?", null, null, null, true, false, attachments, {
      rel_path: "n.md",
      content: "# n",
    });
    const first = result.current.messages[0];
    expect(first.attachments).toEqual([
      { name: "a.png", type: "image", thumb: "TH" },
      { name: "b.txt", type: "document" },
    ]);
    expect(first.content).toMatch(/^¿qué ves\?\n<!--_ATT_:[A-Za-z0-9+/=]+-->$/);
    expect(box.requests("POST", "chat/stream")[0].body).toMatchObject({
      message: "¿qué ves?",
      messages: [{ role: "user", content: "¿qué ves?" }],
      web_search: true,
      think: false,
      images: ["IMG"],
      files_context: "hola b",
      active_document: { rel_path: "n.md", content: "# n" },
    });
    await send(result, "¿y luego?");
    expect(
      (box.requests("POST", "chat/stream")[1].body as { messages: unknown[] }).messages,
    ).toEqual([
      { role: "user", content: "¿qué ves?" },
      { role: "assistant", content: expect.stringContaining("Recibí tu mensaje") },
      { role: "user", content: "¿y luego?" },
    ]);
  });

  it("makes no request for blank text or while an answer runs", async () => {
    box.script(
      "POST",
      "chat/stream",
      streamed(
        [
          { type: "text", content: "a" },
          { type: "text", content: "b" },
        ],
        300,
      ),
    );
    const { result } = mountChat();
    await send(result, "   ");
    expect(result.current.messages).toEqual([]);
    const first = begin(result, "uno");
    expect(result.current.isLoading).toBe(true);
    await send(result, "dos");
    await act(() => first);
    expect(box.requests("POST", "chat/stream")).toHaveLength(1);
    expect(contents(result)).toEqual([
      ["user", "uno"],
      ["assistant", "ab"],
    ]);
  });

  it("aborts an open answer when a second send comes through an older handle", async () => {
    box.script(
      "POST",
      "chat/stream",
      streamed(
        [
          { type: "status", content: "…" },
          { type: "text", content: "tarde" },
        ],
        1500,
      ),
    );
    const { result } = mountChat();
    const older = result.current.sendMessage;
    const first = begin(result, "uno", older);
    await waitFor(() => expect(result.current.loadingStatus).not.toBeNull());
    await act(async () => {
      await older("dos");
      await first;
    });
    await waitFor(() => expect(box.requests("POST", "chat/stream")[0].closedEarly).toBe(true));
    expect(contents(result)).toEqual([
      ["user", "uno"],
      ["user", "dos"],
      ["assistant", "<think>Leo lo que me escribiste.</think>Recibí tu mensaje: «dos»."],
    ]);
    expect(result.current.isLoading).toBe(false);
    expect(stored).toHaveLength(1);
  });
});

describe("useChat failures", () => {
  it.each<[string, ScriptStep, string, ChatMessage["meta"]]>([
    [
      "423 with a detail",
      {
        status: 423,
        body: {
          detail: { message: "Vuelvo en 2 minutos", reason: "nce_running", remaining_seconds: 120 },
        },
      },
      "Vuelvo en 2 minutos",
      { rem: true, reason: "nce_running", remainingSeconds: 120 },
    ],
    [
      "423 with a body without detail",
      { status: 423, body: { message: "Ordenando", remaining_seconds: 5 } },
      "Ordenando",
      { rem: true, reason: "rem_active", remainingSeconds: 5 },
    ],
    ["423 without a body", { status: 423 }, REST_TEXT, { rem: true, reason: "rem_active" }],
    ["500", { status: 500, body: { detail: "boom" } }, CONNECTION_ERROR_TEXT, { error: true }],
    ["no body", { status: 204 }, CONNECTION_ERROR_TEXT, { error: true }],
    ["a dropped connection", { abort: true }, CONNECTION_ERROR_TEXT, { error: true }],
  ])("shows its bubble for %s and saves nothing", async (_, step, content, meta) => {
    box.script("POST", "chat/stream", step);
    const { result } = mountChat();
    await send(result, "hola");
    expect(contents(result)).toEqual([
      ["user", "hola"],
      ["assistant", content],
    ]);
    expect(result.current.messages[1].meta).toEqual(meta);
    expect(result.current.isLoading).toBe(false);
    expect(stored).toEqual([]);
    await send(result, "¿otra vez?");
    expect(
      (box.requests("POST", "chat/stream")[1].body as { messages: unknown[] }).messages,
    ).toEqual([
      { role: "user", content: "hola" },
      { role: "user", content: "¿otra vez?" },
    ]);
  });

  it("keeps a partial answer and adds the error after it when the stream breaks", async () => {
    box.script("POST", "chat/stream", {
      chunks: [chatLine({ type: "text", content: "Medio" })],
      chunkDelayMs: 50,
      cutOff: true,
    });
    const { result } = mountChat();
    await send(result, "hola");
    expect(contents(result)).toEqual([
      ["user", "hola"],
      ["assistant", "Medio"],
      ["assistant", CONNECTION_ERROR_TEXT],
    ]);
    expect(stored).toEqual([]);
  });

  it.each([
    ["before any text drops the empty bubble", [{ type: "status", content: "…" }], []],
    [
      "after some text keeps the partial answer",
      [{ type: "text", content: "Hola" }],
      [["assistant", "Hola"]],
    ],
  ])("stopping %s", async (_, lines, rest) => {
    box.script(
      "POST",
      "chat/stream",
      streamed([...lines, { type: "text", content: " tarde" }], 1500),
    );
    const { result } = mountChat();
    const sending = begin(result, "hola");
    await waitFor(() => expect(box.requests("POST", "chat/stream")).toHaveLength(1));
    await waitFor(() =>
      expect(
        result.current.loadingStatus !== null || result.current.messages[1]?.content !== "",
      ).toBe(true),
    );
    await act(async () => {
      result.current.stop();
      await sending;
    });
    expect(contents(result)).toEqual([["user", "hola"], ...rest]);
    expect(result.current.isLoading).toBe(false);
    expect(stored).toEqual([]);
  });
});

describe("useChat ghost mode", () => {
  const UUID = "6f1c7d0e-1b2a-4c3d-8e9f-0a1b2c3d4e5f";

  it("clears the messages at each toggle and tells the box about a conversation it holds", async () => {
    writeStorage(ACTIVE_CHAT_KEY, UUID);
    box.script("PATCH", "conversations/:id/incognito", { status: 500 });
    const { result } = mountChat();
    await send(result, "hola");
    act(() => result.current.toggleGhostMode());
    expect(result.current.isGhostMode).toBe(true);
    expect(result.current.messages).toEqual([]);
    act(() => result.current.toggleGhostMode());
    expect(result.current.isGhostMode).toBe(false);
    await waitFor(() =>
      expect(box.requests("PATCH", `conversations/${UUID}/incognito`)).toHaveLength(2),
    );
    expect(box.requests("PATCH", `conversations/${UUID}/incognito`).map((r) => r.body)).toEqual([
      { enabled: true },
      { enabled: false },
    ]);
    writeStorage(ACTIVE_CHAT_KEY, "local123");
    act(() => result.current.toggleGhostMode());
    expect(box.log.filter((r) => r.method === "PATCH")).toHaveLength(2);
  });

  it("saves nothing of a ghost answer that ends after ghost mode was left", async () => {
    box.script(
      "POST",
      "chat/stream",
      streamed(
        [
          { type: "text", content: "a" },
          { type: "text", content: "b" },
        ],
        150,
      ),
    );
    const { result } = mountChat();
    act(() => result.current.toggleGhostMode());
    const sending = begin(result, "en secreto");
    await waitFor(() => expect(box.requests("POST", "chat/stream")).toHaveLength(1));
    act(() => result.current.setIsGhostMode(false));
    await act(async () => {
      await sending;
    });
    expect(contents(result)).toEqual([
      ["user", "en secreto"],
      ["assistant", "ab"],
    ]);
    expect(stored).toEqual([]);
  });

  it("saves nothing, and ends after 15 idle minutes, a send at minute 14 restarting the count", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    render(withAsks(<></>));
    box.script("POST", "chat/stream", streamed([{ type: "text", content: "shh" }]));
    const { result } = mountChat();
    act(() => result.current.toggleGhostMode());
    act(() => vi.advanceTimersByTime(14 * 60_000));
    await send(result, "en secreto");
    expect(box.requests("POST", "chat/stream")[0].body).toMatchObject({ incognito: true });
    expect(stored).toEqual([]);
    act(() => vi.advanceTimersByTime(14 * 60_000));
    expect(result.current.isGhostMode).toBe(true);
    expect(result.current.messages).toHaveLength(2);
    act(() => vi.advanceTimersByTime(60_000));
    expect(result.current.isGhostMode).toBe(false);
    expect(result.current.messages).toEqual([]);
    expect(screen.getByRole("alertdialog").textContent).toContain(GHOST_CLOSED_TEXT);
  });
});
