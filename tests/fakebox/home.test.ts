// The home screens' reads stand in for the box in the landing and dashboard tests and in `make run`:
// only a signed-in user is answered, the demo learning ends on the box's own clock, and the demo
// figures move, so the sparklines have something to draw.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startFakeBox, type FakeBox } from "./index";
import { LEARNING_DEMO } from "./routes/shell";

let box: FakeBox;
beforeEach(async () => {
  box = await startFakeBox();
});
afterEach(async () => {
  await box.stop();
});

const get = async (path: string, token: string | null) => {
  const response = await fetch(`${box.url}/api/v1/${path}`, {
    headers: token ? { Authorization: `Bearer ${token}` } : {},
  });
  return { status: response.status, body: (await response.json()) as Record<string, unknown> };
};

describe("the home reads", () => {
  it.each([
    ["system/metrics", "kiosk", 401],
    ["system/metrics", "none", 401],
    ["onboarding/identity/deep-progress", "kiosk", 401],
    ["onboarding/identity/deep-progress", "user", 200],
  ] as const)("%s with a %s token answers %i", async (path, kind, status) => {
    const token =
      kind === "user"
        ? box.state.issueAccess("p-ana", null)
        : kind === "kiosk"
          ? box.state.issueKiosk().token
          : null;
    expect((await get(path, token)).status).toBe(status);
  });

  it("reads for a while from the first ask, counting up, then says done", async () => {
    const token = box.state.issueAccess("p-ana", null);
    const ask = async () => (await get("onboarding/identity/deep-progress", token)).body;
    const first = await ask();
    expect(first).toMatchObject({ status: "reading", done: false });
    box.clock.advance(LEARNING_DEMO.askMs * 2);
    const later = await ask();
    expect(later.status).toBe("reading");
    expect(Number(later.memories)).toBeGreaterThan(Number(first.memories));
    box.clock.advance(LEARNING_DEMO.runMs);
    expect(await ask()).toMatchObject({ status: "done", done: true });
  });

  it("moves its figures from one ask to the next", async () => {
    const token = box.state.issueAccess("p-ana", null);
    const cpu = async () =>
      ((await get("system/metrics", token)).body.cpu as { usage_percent: number }).usage_percent;
    const seen = new Set([await cpu(), await cpu(), await cpu()]);
    expect(seen.size).toBeGreaterThan(1);
  });
});
