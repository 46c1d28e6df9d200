// The fills stand in for a box after years of use: the screens' routes must answer them as they
// answer seeded data, and the names must reach their full length.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startFakeBox, type FakeBox } from "./index";
import { FILL_SCREENS, fillScreen, parseFills } from "./fill";

let box: FakeBox;
beforeEach(async () => {
  box = await startFakeBox();
});
afterEach(async () => {
  await box.stop();
});

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- the answers are read loosely
const get = async (path: string): Promise<any> => {
  const token = box.state.issueAccess("p-ana", null);
  const response = await fetch(`${box.url}/api/v1/${path}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  return response.json();
};

describe("fillScreen", () => {
  it("fills one folder with 10,000 files of 255-character names that the listing gives back", async () => {
    const filled = fillScreen(box, "files", 10_000, { nameLength: 255 });
    const answer = await get(`files/browse?path=${encodeURIComponent(String(filled.where))}`);
    const names: string[] = answer.entries.map((e: { name: string }) => e.name);
    expect(names).toHaveLength(10_000);
    expect(names.every((n) => n.length === 255)).toBe(true);
    expect(names).toContain(filled.last);
  });

  it("fills the memories the memory routes list", async () => {
    const filled = fillScreen(box, "memories", 1000);
    const facts: string[] = (await get("memories/")).map((m: { fact: string }) => m.fact);
    expect(facts).toHaveLength(1000);
    expect(facts).toContain(filled.first);
  });

  it("fills the favourites list with the folder's files, in the folder's order", async () => {
    const filled = fillScreen(box, "favorites", 2000);
    const answer = await get("files/favorites?limit=2000");
    const names: string[] = answer.entries.map((e: { name: string }) => e.name);
    expect(names).toHaveLength(2000);
    expect([names[0], names[1999]]).toEqual([filled.first, filled.last]);
  });

  it("fills the workspace notifications the panel reads, unread", async () => {
    const filled = fillScreen(box, "notifications", 300);
    const listed: { content: string; read_at: unknown }[] = await get("workspace/notifications");
    expect(listed).toHaveLength(300);
    expect(listed[0]).toMatchObject({ content: filled.first, read_at: null });
  });

  it.each(FILL_SCREENS)("fills %s with no error", (screen) => {
    expect(fillScreen(box, screen, 50).n).toBe(50);
  });
});

describe("parseFills", () => {
  it("reads screen:count pairs", () => {
    expect(parseFills(" agents:1000, files:0 ,")).toEqual([
      { screen: "agents", n: 1000 },
      { screen: "files", n: 0 },
    ]);
  });

  it.each(["agentes:10", "agents", "agents:-1", "agents:1.5"])("refuses %j", (text) => {
    expect(() => parseFills(text)).toThrow("FAKEBOX_FILL");
  });
});
