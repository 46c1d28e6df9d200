// The fake box's nightly run must speak the box's "nce.*" events and keep nce/status in step with
// them, or the REM views would be tried against a run no real box makes.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { manualTimers } from "../../ui/testing/manualTimers";
import { startFakeBox, startNightlyRun, type FakeBox } from "./index";

let box: FakeBox;
let token: string;
beforeEach(async () => {
  box = await startFakeBox();
  token = box.state.issueAccess("p-ana", null);
});
afterEach(() => box.stop());

const call = async (method: string, path: string) => {
  const response = await fetch(`${box.url}/api/v1/${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}` },
  });
  return (await response.json()) as Record<string, unknown>;
};

async function listen() {
  const { WebSocket } = await import("ws");
  const ws = new WebSocket(
    `${box.url.replace("http", "ws")}/api/v1/notifications/ws?token=${token}`,
  );
  const seen: Record<string, unknown>[] = [];
  ws.on("message", (data) => seen.push(JSON.parse(String(data)) as Record<string, unknown>));
  await box.waitForSocket(1);
  return { ws, types: () => seen.map((m) => m.type).filter((t) => String(t).startsWith("nce.")) };
}

describe("the fake box's nightly run", () => {
  it("runs its five steps in equal shares of 40 s, with the status following, to the end", async () => {
    const timers = manualTimers();
    const socket = await listen();
    expect(startNightlyRun(box, { timers })).toBe(true);
    expect(startNightlyRun(box, { timers })).toBe(false);
    expect(await call("GET", "nce/status")).toMatchObject({
      is_running: true,
      current_step: 1,
      total_steps: 5,
      step_label: "Extrayendo hechos del día",
      current_profile: "Ana",
    });
    for (let i = 0; i < 4; i += 1) timers.fire(8000);
    expect(await call("GET", "nce/status")).toMatchObject({
      current_step: 5,
      step_label: "Generando recomendaciones",
    });
    timers.fire(8000);
    expect(timers.delays()).toEqual([]);
    expect(await call("GET", "nce/status")).toMatchObject({ is_running: false, aborted: false });
    await expect.poll(() => socket.types().length).toBe(13);
    expect(socket.types()).toEqual([
      "nce.run_started",
      "nce.user_started",
      ...Array.from({ length: 5 }, () => ["nce.step_started", "nce.step_completed"]).flat(),
      "nce.finished",
    ]);
    socket.ws.close();
  });

  it("ends as stopped on POST nce/stop, and a later run can start", async () => {
    const timers = manualTimers();
    const socket = await listen();
    startNightlyRun(box, { timers });
    timers.fire(8000);
    expect(await call("POST", "nce/stop")).toEqual({ ok: true });
    expect(timers.delays()).toEqual([]);
    expect(await call("GET", "nce/status")).toMatchObject({ is_running: false, aborted: true });
    await expect.poll(() => socket.types().at(-1)).toBe("nce.finished");
    expect(socket.types().slice(-2)).toEqual(["nce.abort_requested", "nce.finished"]);
    // With nothing running, a stop changes nothing.
    expect(await call("POST", "nce/stop")).toEqual({ ok: true });
    expect(startNightlyRun(box, { timers })).toBe(true);
    socket.ws.close();
  });
});
