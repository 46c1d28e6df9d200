import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { organiser, seedItem } from "../../../tests/fakebox/routes/organiser";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import type { CalendarEvent } from "../calendar/events";
import { createItemsApi } from "./itemsApi";
import { comingAppointments, restoreItem } from "./v3Items";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  await closeBox(box);
});

describe("undoing the deletion of a list", () => {
  it("posts the list, each element, then the completes of the done ones, with new ids", async () => {
    const list = seedItem(box, "p-ana", { kind: "list", title: "Súper" });
    seedItem(box, "p-ana", { parent_id: list.id, title: "pan", sort_index: 1 });
    seedItem(box, "p-ana", {
      parent_id: list.id,
      title: "leche",
      sort_index: 0,
      completed_at: "2026-03-01T10:00:00Z",
    });
    const api = createItemsApi();
    const answer = await api.list({ kind: "list" });
    if (!answer.ok) throw new Error("the lists did not load");
    const [shown] = answer.value;
    expect(shown.children.map((c) => c.title)).toEqual(["leche", "pan"]);
    expect((await api.remove(shown.id)).ok).toBe(true);
    box.clearLog();

    expect(await restoreItem(api, shown)).toBe(true);
    const writes = box.log
      .filter((e) => e.method === "POST")
      .map((e) => e.path.replace("/api/v1/", ""));
    const items = organiser(box).items.get("p-ana") ?? [];
    const again = items.find((i) => i.kind === "list");
    const children = items.filter((i) => i.parent_id === again?.id);
    const leche = children.find((c) => c.title === "leche");
    expect(again?.id).not.toBe(list.id);
    expect(writes).toEqual([
      "items/",
      `items/${again?.id}/children`,
      `items/${again?.id}/children`,
      `items/${leche?.id}/complete`,
    ]);
    expect(children.map((c) => [c.title, c.completed_at !== null])).toEqual([
      ["leche", true],
      ["pan", false],
    ]);
  });
});

describe("appointments from the calendar", () => {
  const ev = (id: string, fields: Partial<CalendarEvent>): CalendarEvent => ({
    id,
    type: "appointment",
    title: "Dentista",
    description: "",
    time: "17:00",
    recurrence: "once",
    date: "2026-03-05",
    ...fields,
  });
  it("keeps once, enabled ones from today on, without repeats, by date and time", () => {
    const now = new Date(2026, 2, 4, 23, 30);
    const list = comingAppointments(
      [
        ev("a", {}),
        ev("repeat", {}),
        ev("earlier", { time: "09:00" }),
        ev("today", { date: "2026-03-04", title: "Hoy" }),
        ev("yesterday", { date: "2026-03-03" }),
        ev("off", { enabled: false, date: "2026-03-06" }),
        ev("weekly", { recurrence: "weekly", weekDays: [3] }),
        ev("task", { type: "task" }),
        ev("nodate", { date: undefined }),
      ],
      now,
    );
    expect(list.map((e) => e.id)).toEqual(["today", "earlier", "a"]);
  });
});
