import { describe, expect, it } from "vitest";
import { layDay } from "./dayLayout";
import type { CalendarEvent } from "./events";

const event = (title: string, time: string, more: Partial<CalendarEvent> = {}): CalendarEvent => ({
  id: title,
  type: "appointment",
  title,
  description: "",
  time,
  recurrence: "once",
  ...more,
});

describe("the day column's side-by-side places", () => {
  it.each<[string, CalendarEvent[], Record<string, [number, number]>]>([
    ["an event alone takes the whole width", [event("a", "10:00")], { a: [0, 1] }],
    [
      "two at the same start share it, in the order given",
      [event("b", "10:00"), event("a", "10:00")],
      { b: [0, 2], a: [1, 2] },
    ],
    [
      "three at the same start take a third each",
      [event("a", "09:00"), event("b", "09:00"), event("c", "09:00")],
      { a: [0, 3], b: [1, 3], c: [2, 3] },
    ],
    [
      "a short event and one 50 minutes later overlap as drawn",
      [event("a", "10:00"), event("b", "10:50")],
      { a: [0, 2], b: [1, 2] },
    ],
    [
      "an event an hour after a short one has the width to itself",
      [event("a", "10:00"), event("b", "11:00")],
      { a: [0, 1], b: [0, 1] },
    ],
    [
      "a place freed below is taken again within the group",
      [event("a", "10:00", { endTime: "12:00" }), event("b", "10:30"), event("c", "11:30")],
      { a: [0, 2], b: [1, 2], c: [1, 2] },
    ],
    [
      "the group ends where its blocks end",
      [event("a", "09:00"), event("b", "09:00"), event("c", "15:00")],
      { a: [0, 2], b: [1, 2], c: [0, 1] },
    ],
    [
      "an event lasting all day sits beside a timed one, the longer on the left",
      [event("dentista", "10:00"), event("feria", "00:00", { endTime: "23:59", allDay: true })],
      { feria: [0, 2], dentista: [1, 2] },
    ],
  ])("%s", (_name, events, places) => {
    const laid = Object.fromEntries(
      layDay(events).map(({ event, block }) => [event.title, [block.lane, block.lanes]]),
    );
    expect(laid).toEqual(places);
  });
});
