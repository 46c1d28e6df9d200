// The organiser's routes must hold the box's paths exactly and key undo on the tab's session, or
// the pages' own undo and slash mistakes would pass unseen.
import { describe, expect, it } from "vitest";
import { noteFromChat, organiser } from "./organiser";
import { useBoxCalls } from "./boxCalls";

const boxCalls = useBoxCalls();

const { call } = boxCalls;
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
    const titles = () => (organiser(boxCalls.box).items.get("p-ana") ?? []).map((i) => i.title);
    expect(titles()).toEqual(["uno", "sin sesión"]);
    expect((await call("POST", "items/undo", {})).status).toBe(422);
  });

  it("undoes the chat's noted note after the tab's older writes, and announces each change", async () => {
    const socket = await (async () => {
      const { WebSocket } = await import("ws");
      const ws = new WebSocket(
        `${boxCalls.box.url.replace("http", "ws")}/api/v1/notifications/ws?token=${boxCalls.token}`,
      );
      const seen: unknown[] = [];
      ws.on("message", (data) => seen.push(JSON.parse(String(data))));
      await boxCalls.box.waitForSocket(1);
      return { ws, seen };
    })();
    await call("POST", "items/?session_id=tab-a", { kind: "task", title: "antes" });
    noteFromChat(boxCalls.box, "p-ana", "anota pan");
    expect((await undo("tab-a")).body).toMatchObject({ status: "ok", id: expect.any(Number) });
    expect((organiser(boxCalls.box).items.get("p-ana") ?? []).map((i) => i.title)).toEqual([
      "antes",
    ]);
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
