// The fake box's alarms, inbox and briefing must behave as the box does where the screens rely on
// it: the sentences it reads, rings after a snooze, stale undo tokens, and a record kept whole.
import { describe, expect, it } from "vitest";
import { planner, ringDueAlarms, seedPending } from "./organiser";
import { useBoxCalls } from "./boxCalls";

const boxCalls = useBoxCalls();

const { call } = boxCalls;

describe("alarms", () => {
  it.each([
    ["en 1 minuto", 60_000],
    ["en 10 minutos", 600_000],
  ])("reads %s", async (sentence, ahead) => {
    const { status, body } = await call("POST", "alarms", {
      natural_language: sentence,
      label: "Alarma",
    });
    expect(status).toBe(201);
    expect(Date.parse(String(body?.scheduled_at)) - boxCalls.box.clock.now()).toBeGreaterThan(
      ahead - 5_000,
    );
  });

  it("reads mañana a las 7 as tomorrow at seven and refuses other sentences with a detail", async () => {
    const { body } = await call("POST", "alarms", { natural_language: "mañana a las 7" });
    expect(new Date(String(body?.scheduled_at)).getHours()).toBe(7);
    const refused = await call("POST", "alarms", { natural_language: "cuando llueva" });
    expect(refused.status).toBe(422);
    expect(typeof refused.body?.detail).toBe("string");
  });

  it("rings a due alarm once, and again after a snooze with a later created_at", async () => {
    const { body } = await call("POST", "alarms", { natural_language: "en 1 minuto" });
    expect(ringDueAlarms(boxCalls.box)).toEqual([]);
    boxCalls.box.clock.advance(61_000);
    expect(ringDueAlarms(boxCalls.box).map((a) => a.id)).toEqual([body?.id]);
    expect(ringDueAlarms(boxCalls.box)).toEqual([]);
    await call("POST", `alarms/${String(body?.id)}/snooze`, { minutes: 1 });
    boxCalls.box.clock.advance(61_000);
    expect(ringDueAlarms(boxCalls.box)).toHaveLength(1);
  });
});

describe("pendings", () => {
  it("undoes by the newest token only, and without a body undoes the newest step", async () => {
    const a = seedPending(boxCalls.box, "p-ana", { title: "A" });
    const b = seedPending(boxCalls.box, "p-ana", { title: "B" });
    const first = await call("POST", `pendings/${a.id}/acted`, {});
    await call("POST", `pendings/${b.id}/dismissed`, {});
    expect(
      (await call("POST", "pendings/undo", { token: first.body?.undo_token })).body?.restored,
    ).toBe(false);
    expect((await call("POST", "pendings/undo")).body?.restored).toBe(true);
    const list = (await call("GET", "pendings?status=pending&limit=300")).body?.pendings as {
      id: string;
    }[];
    expect(list.map((p) => p.id)).toEqual([b.id]);
  });

  it("records the ids a resolve covers", async () => {
    const ids = ["A", "B"].map((title) => seedPending(boxCalls.box, "p-ana", { title }).id);
    const { body } = await call("POST", "pendings/resolve", { action: "acted", scope: "ids", ids });
    expect(body?.count).toBe(2);
    expect(planner(boxCalls.box).resolved).toEqual([{ scope: "ids", ids }]);
  });
});

describe("briefing", () => {
  it("keeps a whole record, fails its read on demand and holds a cool-down", async () => {
    const record = (await call("GET", "briefing/settings")).body as Record<string, unknown>;
    expect(record.content).toMatchObject({ gmail: true, whatsapp: false });
    await call("PUT", "briefing/settings", { ...record, style: "concise" });
    expect(planner(boxCalls.box).briefing.settings.style).toBe("concise");
    planner(boxCalls.box).briefing.failLoad = true;
    expect((await call("GET", "briefing/settings")).status).toBe(500);
    expect((await call("POST", "briefing/run-now?force=true", {})).body).toEqual({
      cooldown_seconds: 60,
    });
    expect((await call("POST", "briefing/run-now?force=true", {})).status).toBe(429);
  });
});
