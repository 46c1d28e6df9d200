// The organiser's routes must hold the box's paths exactly and key undo on the tab's session, or
// the pages' own undo and slash mistakes would pass unseen.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startFakeBox, type FakeBox } from "../index";
import { noteFromChat, organiser } from "./organiser";

let box: FakeBox;
let token: string;
beforeEach(async () => {
  box = await startFakeBox();
  token = box.state.issueAccess("p-ana", null);
});
afterEach(async () => {
  await box.stop();
});

const call = async (method: string, path: string, body?: unknown) => {
  const response = await fetch(`${box.url}/api/v1/${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return {
    status: response.status,
    body: text ? (JSON.parse(text) as Record<string, unknown>) : null,
  };
};
const undo = (session: string) => call("POST", "items/undo", { session_id: session });

describe("fake box organiser", () => {
  it.each([
    ["GET", "events/", 200],
    ["GET", "events", 404],
    ["GET", "items/", 200],
    ["GET", "items", 404],
    ["GET", "items//", 404],
  ])("%s %s answers %i", async (method, path, status) => {
    expect((await call(method, path)).status).toBe(status);
  });

  it("undoes the writes of the session that carried them, newest first, and no other's", async () => {
    await call("POST", "items/?session_id=tab-a", { kind: "note", title: "uno" });
    await call("POST", "items/?session_id=tab-a", { kind: "note", title: "dos" });
    await call("POST", "items/", { kind: "note", title: "sin sesión" });
    expect((await undo("tab-b")).body).toEqual({ status: "nothing_to_undo" });
    expect((await undo("tab-a")).body).toEqual({ status: "ok" });
    const titles = () => (organiser(box).items.get("p-ana") ?? []).map((i) => i.title);
    expect(titles()).toEqual(["uno", "sin sesión"]);
    expect((await call("POST", "items/undo", {})).status).toBe(422);
  });

  it("undoes the chat's noted note after the tab's older writes, and announces each change", async () => {
    const socket = await (async () => {
      const { WebSocket } = await import("ws");
      const ws = new WebSocket(
        `${box.url.replace("http", "ws")}/api/v1/notifications/ws?token=${token}`,
      );
      const seen: unknown[] = [];
      ws.on("message", (data) => seen.push(JSON.parse(String(data))));
      await box.waitForSocket(1);
      return { ws, seen };
    })();
    await call("POST", "items/?session_id=tab-a", { kind: "task", title: "antes" });
    noteFromChat(box, "p-ana", "anota pan");
    expect((await undo("tab-a")).body).toMatchObject({ status: "ok", id: expect.any(Number) });
    expect((organiser(box).items.get("p-ana") ?? []).map((i) => i.title)).toEqual(["antes"]);
    expect((await undo("tab-a")).body).toEqual({ status: "ok" });
    expect((await undo("tab-a")).body).toEqual({ status: "nothing_to_undo" });
    await expect
      .poll(
        () => socket.seen.filter((m) => (m as { type?: string }).type === "item_changed").length,
      )
      .toBe(4);
    socket.ws.close();
  });
});
