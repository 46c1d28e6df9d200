import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { writeSession } from "../platform";
import { createConversationsApi, undoItemChange } from "./chatApi";
import { closeBox, signedInBox } from "../testing/signedInBox";

let box: FakeBox;

beforeEach(async () => {
  box = await signedInBox();
  window.sessionStorage.clear();
});

afterEach(async () => {
  await closeBox(box);
});

describe("chat box calls", () => {
  it("encode the ids they put in a path", async () => {
    const api = createConversationsApi();
    await api.rename("a/b?c", "x");
    expect(box.log.at(-1)?.path).toBe("/api/v1/conversations/a%2Fb%3Fc/title");
  });

  it.each([
    ["a conversation the box does not answer as a UUID", { status: 201, body: { id: 7 } }],
    ["a list that is not a list", { body: { conversations: [] } }],
  ])("count %s as unreadable", async (_, step) => {
    box.script("POST", "conversations/", step);
    box.script("GET", "conversations/", step);
    const api = createConversationsApi();
    expect(await api.create("t")).toEqual({
      ok: false,
      failure: { status: 200, code: "unreadable" },
    });
    expect(await api.list()).toMatchObject({ ok: false });
  });

  it.each([
    ["undone", { body: { status: "undone" } }, true],
    ["nothing to undo", { body: { status: "nothing_to_undo" } }, false],
    ["refused", { status: 500 }, false],
  ])("undo an item change: %s gives %s", async (_, step, undone) => {
    writeSession("_items_session", "s-1");
    box.script("POST", "items/undo", step);
    expect(await undoItemChange()).toBe(undone);
    expect(box.requests("POST", "items/undo")[0].body).toEqual({ session_id: "s-1" });
  });

  it("undo asks nothing without an items session", async () => {
    expect(await undoItemChange()).toBe(false);
    expect(box.requests("POST", "items/undo")).toHaveLength(0);
  });
});
