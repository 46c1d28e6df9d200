import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { seedConversation } from "../../tests/fakebox/routes/chat";
import { createConversationsApi, type BoxFailure } from "./chatApi";
import { ConversationStore } from "./conversationStore";
import { errorBubble } from "./failures";
import { isUuid } from "./ids";
import { withFileMarkers } from "./markers";
import { closeBox, signedInBox } from "../testing/signedInBox";
import type { ChatMessage } from "./types";

let box: FakeBox;
let active: string | null;
let failures: string[];
let localIds: number;

const newStore = () =>
  new ConversationStore({
    api: createConversationsApi(),
    readActiveId: () => active,
    writeActiveId: (id) => (active = id),
    removeActiveId: () => (active = null),
    newLocalId: () => `local${(localIds += 1)}`,
    now: () => Date.now(),
    log: (what: string, failure: BoxFailure) => failures.push(`${what} ${failure.status}`),
  });

let n = 0;
const user = (content: string): ChatMessage => ({
  id: `u${(n += 1)}x`,
  role: "user",
  content,
  timestamp: "10:00",
});
const answer = (content: string, extra: Partial<ChatMessage> = {}): ChatMessage => ({
  id: `a${(n += 1)}x`,
  role: "assistant",
  content,
  timestamp: "10:00",
  ...extra,
});

const posted = (id: string) =>
  box.requests("POST", `conversations/${id}/messages`).map((r) => r.body);
const onBox = (id: string) =>
  box.state.conversations.find((c) => c.id === id)?.messages.map((m) => m.content);

beforeEach(async () => {
  box = await signedInBox();
  active = null;
  failures = [];
  localIds = 0;
});

afterEach(async () => {
  await closeBox(box);
});

describe("conversation list", () => {
  it("maps the box's entries and marks the store as synced", async () => {
    const seeded = seedConversation(box, 2, { title: "" });
    seeded.updated_at = "2026-12-20T10:00:00.000Z";
    const store = newStore();
    expect(await store.refreshList()).toBe(true);
    const { conversations, synced, currentId } = store.getState();
    expect(synced).toBe(true);
    expect(currentId).toBe("local1");
    expect(conversations.map(({ title, kind, savedAt }) => ({ title, kind, savedAt }))).toEqual([
      { title: "Conversación", kind: "normal", savedAt: Date.parse("2026-12-20T10:00:00.000Z") },
      { title: "Tu día", kind: "briefing", savedAt: expect.any(Number) },
    ]);
    expect(box.requests("GET", "conversations/")[0].query).toEqual({ limit: "50" });
  });

  it("opens a new local conversation when the open one is no longer on the box", async () => {
    active = "6f1c7d0e-1b2a-4c3d-8e9f-0a1b2c3d4e5f";
    const store = newStore();
    expect(store.getState().currentId).toBe(active);
    await store.refreshList();
    expect(store.getState().currentId).toBe("local1");
    expect(active).toBeNull();
  });

  it("keeps the local list and stays unsynced when the answer is not a list", async () => {
    box.script("GET", "conversations/", { body: { items: [] } });
    const store = newStore();
    await store.save([user("hola")]);
    expect(await store.refreshList()).toBe(false);
    expect(store.getState().synced).toBe(false);
    expect(store.getState().conversations.map((c) => c.id)).toEqual(["local1"]);
  });
});

describe("saving", () => {
  it("gives two quick saves of a new conversation one creation, each message once and in order", async () => {
    const store = newStore();
    await store.refreshList();
    const first = [
      user("¿Qué tiempo hace hoy en Oaxaca de Juárez, con detalle y sin rodeos?"),
      answer("Soleado"),
    ];
    const second = [
      ...first,
      user("¿Y mañana?"),
      answer("Nublado", {
        createdFiles: [{ name: "p.md", ext: ".md", size: 3, rel_path: "p.md" }],
      }),
    ];
    await Promise.all([store.save(first), store.save(second)]);

    expect(box.requests("POST", "conversations/")).toHaveLength(1);
    expect(box.requests("POST", "conversations/")[0].body).toEqual({
      title: "¿Qué tiempo hace hoy en Oaxaca de Juárez, con deta",
    });
    const id = store.getState().currentId;
    expect(isUuid(id)).toBe(true);
    expect(active).toBe(id);
    expect(posted(id)).toEqual([
      { role: "user", content: first[0].content },
      { role: "assistant", content: "Soleado" },
      { role: "user", content: "¿Y mañana?" },
      { role: "assistant", content: withFileMarkers("Nublado", second[3].createdFiles) },
    ]);
    expect(box.requests("POST", `conversations/${id}/generate-title`)).toHaveLength(1);
    // The title is asked for once the first save, which created the conversation, posted its part.
    const calls = box.log
      .filter((r) => r.path.includes("conversations/") && r.method === "POST")
      .map((r) => r.path.replace(`/api/v1/conversations/${id}`, "").replace("/api/v1/", ""));
    expect(calls).toEqual([
      "conversations/",
      "/messages",
      "/messages",
      "/generate-title",
      "/messages",
      "/messages",
    ]);
    expect(store.getState().conversations[0]).toMatchObject({
      id,
      title: "Sobre ¿Qué tiempo hace",
      messages: second,
    });
  });

  it("posts the rest exactly once on the next save after a failed middle post", async () => {
    const store = newStore();
    await store.refreshList();
    const list = [user("uno"), answer("dos"), user("tres"), answer("cuatro")];
    box.script("POST", "conversations/:id/messages", { passthrough: true }, { status: 500 });
    await store.save(list);
    const id = store.getState().currentId;
    expect(onBox(id)).toEqual(["uno"]);
    expect(failures).toEqual(["message 500"]);
    await store.save([...list, user("cinco")]);
    expect(onBox(id)).toEqual(["uno", "dos", "tres", "cuatro", "cinco"]);
    expect(box.requests("POST", "conversations/")).toHaveLength(1);
  });

  it("saves nothing without a user message, and never the error or rest bubbles", async () => {
    const store = newStore();
    await store.refreshList();
    await store.save([answer("Hola, soy Velmora")]);
    expect(box.requests("POST", "conversations/")).toHaveLength(0);
    expect(store.getState().conversations.map((c) => c.kind)).toEqual(["briefing"]);
    await store.save([
      user("hola"),
      errorBubble("10:00"),
      user("¿sigues?"),
      answer("Descanso", { meta: { rem: true } }),
    ]);
    expect(onBox(store.getState().currentId)).toEqual(["hola", "¿sigues?"]);
  });

  it("keeps a save made before the list loaded local, and promotes it at a later save", async () => {
    box.script("GET", "conversations/", { delayMs: 300, passthrough: true });
    const store = newStore();
    const listed = store.refreshList();
    await store.save([user("sin red todavía")]);
    expect(box.requests("POST", "conversations/")).toHaveLength(0);
    expect(store.getState().conversations.map((c) => c.id)).toEqual(["local1"]);
    await listed;
    expect(store.getState().conversations.map((c) => c.id)).toEqual(["local1", expect.any(String)]);
    await store.save([user("sin red todavía"), answer("Ya estoy")]);
    const id = store.getState().currentId;
    expect(onBox(id)).toEqual(["sin red todavía", "Ya estoy"]);
    expect(store.getState().conversations.map((c) => c.id)).not.toContain("local1");
  });

  it("does not touch the list when a synced save had nothing new", async () => {
    const store = newStore();
    await store.refreshList();
    const list = [user("hola"), answer("hola")];
    await store.save(list);
    const before = store.getState().conversations;
    await store.save(list);
    expect(store.getState().conversations).toBe(before);
  });

  it("leaves the list as it was when the box refuses the new conversation", async () => {
    const store = newStore();
    await store.refreshList();
    box.script("POST", "conversations/", { status: 503 });
    const before = store.getState().conversations;
    await store.save([user("hola")]);
    expect(store.getState().conversations).toBe(before);
    expect(store.getState().currentId).toBe("local1");
    await store.save([user("hola")]);
    expect(onBox(store.getState().currentId)).toEqual(["hola"]);
  });
});

describe("loading", () => {
  it("reads the markers back and counts the loaded messages as saved", async () => {
    const files = [{ name: "n.md", ext: ".md", size: 1, rel_path: "n.md" }];
    const seeded = seedConversation(box, 2, {
      content: (i) => (i === 2 ? withFileMarkers("Aquí está", files) : "hazme una nota"),
    });
    const store = newStore();
    await store.refreshList();
    store.selectConversation(seeded);
    const loaded = await store.loadMessages(seeded.id);
    expect(
      loaded.map(({ id, role, content, createdFiles }) => ({ id, role, content, createdFiles })),
    ).toEqual([
      {
        id: String(seeded.messages[0].id),
        role: "user",
        content: "hazme una nota",
        createdFiles: undefined,
      },
      {
        id: String(seeded.messages[1].id),
        role: "assistant",
        content: "Aquí está",
        createdFiles: files,
      },
    ]);
    expect(loaded[0].timestamp).toMatch(/^\d\d:\d\d$/);
    await store.save([...loaded, user("otra")]);
    expect(onBox(seeded.id)?.slice(2)).toEqual(["otra"]);
  });

  it("gives the local copy when the load fails, and the local copy for a local id", async () => {
    const store = newStore();
    await store.refreshList();
    const list = [user("hola")];
    await store.save(list);
    const id = store.getState().currentId;
    box.script("GET", "conversations/:id/messages", { status: 500 });
    expect(await store.loadMessages(id)).toEqual(list);
    expect(await store.loadMessages("nada")).toEqual([]);
  });

  it.each([
    [80, true],
    [79, false],
  ])("with %i messages on the box, the older page says more: %s", async (count, more) => {
    const seeded = seedConversation(box, count);
    const store = newStore();
    await store.refreshList();
    store.selectConversation(seeded);
    const loaded = await store.loadMessages(seeded.id);
    expect(loaded).toHaveLength(40);
    const page = await store.loadOlderMessages(seeded.id, loaded[0].id);
    expect(page?.messages).toHaveLength(count - 40);
    expect(page?.hasMore).toBe(more);
    expect(box.requests("GET", `conversations/${seeded.id}/messages`)[1].query).toEqual({
      limit: "40",
      before_id: loaded[0].id,
    });
  });

  it("grows the saved count only by the messages an overlapping page added", async () => {
    const seeded = seedConversation(box, 50);
    const store = newStore();
    await store.refreshList();
    store.selectConversation(seeded);
    const loaded = await store.loadMessages(seeded.id);
    const overlapping = seeded.messages.slice(5, 45).map((m) => ({ ...m }));
    box.script("GET", `conversations/${seeded.id}/messages`, { body: overlapping });
    const page = await store.loadOlderMessages(seeded.id, loaded[0].id);
    expect(page?.messages.map((m) => m.content)).toEqual(
      seeded.messages.slice(5, 10).map((m) => m.content),
    );
    await store.save([...(page?.messages ?? []), ...loaded, user("nuevo")]);
    expect(posted(seeded.id)).toEqual([{ role: "user", content: "nuevo" }]);
  });

  it("asks for one older page at a time and drops it when another conversation opened", async () => {
    const seeded = seedConversation(box, 60);
    const store = newStore();
    await store.refreshList();
    store.selectConversation(seeded);
    const loaded = await store.loadMessages(seeded.id);
    box.script("GET", `conversations/${seeded.id}/messages`, { delayMs: 200, passthrough: true });
    const first = store.loadOlderMessages(seeded.id, loaded[0].id);
    expect(await store.loadOlderMessages(seeded.id, loaded[0].id)).toBeNull();
    store.startNewConversation();
    expect(await first).toBeNull();
    expect(await store.loadOlderMessages(seeded.id, "a1b2c")).toBeNull();
  });
});

describe("renaming and deleting", () => {
  it("renames at once and puts the old title back when the box refuses", async () => {
    const seeded = seedConversation(box, 1, { title: "Viejo" });
    const store = newStore();
    await store.refreshList();
    box.script("PATCH", "conversations/:id/title", { delayMs: 100, status: 500 });
    const renaming = store.updateTitle(seeded.id, "Nuevo");
    expect(store.getState().conversations.find((c) => c.id === seeded.id)?.title).toBe("Nuevo");
    expect(await renaming).toBe(false);
    expect(store.getState().conversations.find((c) => c.id === seeded.id)?.title).toBe("Viejo");
    expect(await store.updateTitle(seeded.id, "Otro")).toBe(true);
    expect(box.state.conversations.find((c) => c.id === seeded.id)?.title).toBe("Otro");
  });

  it("never deletes the briefing, and keeps an entry the box refused to delete", async () => {
    const seeded = seedConversation(box, 1);
    const store = newStore();
    await store.refreshList();
    const briefing = store.getState().conversations.find((c) => c.kind === "briefing");
    expect(await store.deleteConversation(briefing?.id ?? "")).toBe(false);
    expect(box.log.filter((r) => r.method === "DELETE")).toHaveLength(0);
    box.script("DELETE", "conversations/:id", { status: 500 });
    expect(await store.deleteConversation(seeded.id)).toBe(false);
    expect(store.getState().conversations).toHaveLength(2);
    expect(await store.deleteConversation(seeded.id)).toBe(true);
    expect(store.getState().conversations.map((c) => c.kind)).toEqual(["briefing"]);
    expect(box.state.conversations.map((c) => c.id)).not.toContain(seeded.id);
  });
});
