import { describe, expect, it } from "vitest";
import { isoDay } from "../common/dates";
import {
  dayBlock,
  eventForUndo,
  eventSummary,
  eventsByDayClassic,
  eventsByDayV3,
  occursClassic,
  occursV3,
  readEvent,
  type CalendarEvent,
  type SummaryInput,
} from "./events";
import { v3MonthCells } from "./month";

const event = (fields: Partial<CalendarEvent>): CalendarEvent => ({
  id: "e1",
  type: "task",
  title: "x",
  description: "",
  time: "09:00",
  recurrence: "once",
  ...fields,
});

// Local days: the suite runs at America/Mexico_City, six hours behind UTC.
const mon = new Date(2026, 2, 2); // Monday 2 March 2026
const tue = new Date(2026, 2, 3);
const wed = new Date(2026, 2, 4);
const mar31 = new Date(2026, 2, 31);
const apr30 = new Date(2026, 3, 30);
const may31 = new Date(2026, 4, 31);

describe("which days an event falls on, in each design", () => {
  it("runs in the zone the suite sets", () => {
    expect(new Date(2026, 2, 2, 23, 0).toISOString()).toBe("2026-03-03T05:00:00.000Z");
  });

  it.each([
    ["weekly [0, 2] on Monday", { recurrence: "weekly", weekDays: [0, 2] }, mon, true, true],
    ["weekly [0, 2] on Tuesday", { recurrence: "weekly", weekDays: [0, 2] }, tue, false, false],
    ["weekly [0, 2] on Wednesday", { recurrence: "weekly", weekDays: [0, 2] }, wed, true, true],
    ["weekly without days", { recurrence: "weekly" }, mon, false, false],
    ["monthly on the 31st, in March", { recurrence: "monthly", monthDay: 31 }, mar31, true, true],
    ["monthly on the 31st, 30 April", { recurrence: "monthly", monthDay: 31 }, apr30, false, false],
    ["monthly on the 31st, in May", { recurrence: "monthly", monthDay: 31 }, may31, true, true],
    [
      "monthly without monthDay goes by its date in v3 only",
      { recurrence: "monthly", date: "2026-01-31" },
      mar31,
      false,
      true,
    ],
    ["monthly with neither", { recurrence: "monthly" }, mar31, false, false],
    ["daily", { recurrence: "daily" }, tue, true, true],
    ["daily but disabled: v3 hides it", { recurrence: "daily", enabled: false }, tue, true, false],
    ["once on its day", { date: "2026-03-03" }, tue, true, true],
    ["once, a date with a time after it", { date: "2026-03-03T00:00:00" }, tue, true, true],
    ["once on another day", { date: "2026-03-03" }, wed, false, false],
    ["once without a date", {}, tue, false, false],
    ["once with a broken date", { date: "2026-02-31" }, tue, false, false],
    ["an unknown repetition", { recurrence: "yearly", date: "2026-03-03" }, tue, false, false],
  ] as const)("%s", (_name, fields, day, classic, v3) => {
    const e = event(fields as Partial<CalendarEvent>);
    expect([occursClassic(e, day), occursV3(e, day)]).toEqual([classic, v3]);
  });

  it("puts a once event at 23:30 local on its own day, at 23:00 local as well", () => {
    // 23:30 in Mexico City is 05:30 the next day in UTC: a day cut from the ISO time would be wrong.
    const late = new Date(2026, 2, 3, 23, 30);
    expect(late.toISOString().slice(0, 10)).toBe("2026-03-04");
    const e = event({ date: "2026-03-03", time: "23:30" });
    const at23 = new Date(2026, 2, 3, 23, 0);
    expect([occursClassic(e, at23), occursV3(e, at23)]).toEqual([true, true]);
    expect([occursClassic(e, wed), occursV3(e, wed)]).toEqual([false, false]);
  });

  it("reads what the box sends without throwing on strange values", () => {
    expect(readEvent({ title: "sin id" })).toBeNull();
    expect(readEvent(null)).toBeNull();
    const odd = readEvent({ id: 7, type: "party", recurrence: 3, weekDays: "lunes", date: 12 });
    expect(odd).toMatchObject({ id: "7", type: "party", recurrence: "", weekDays: undefined });
    if (!odd) throw new Error("an event with an id is read");
    expect(occursClassic(odd, mon)).toBe(false);
    expect(occursV3(odd, mon)).toBe(false);
  });
});

describe("a month's events by day", () => {
  it.each([
    ["v3", eventsByDayV3, occursV3],
    ["classic", eventsByDayClassic, occursClassic],
  ])("%s: each cell holds what the day rule says, in the events' order", (_, byDayOf, occurs) => {
    const fields: Partial<CalendarEvent>[] = [
      { recurrence: "weekly", weekDays: [0, 2] },
      { recurrence: "weekly" },
      { recurrence: "monthly", monthDay: 31 },
      { recurrence: "monthly", date: "2026-01-30" },
      { recurrence: "monthly" },
      { recurrence: "daily" },
      { recurrence: "daily", enabled: false },
      { date: "2026-03-03" },
      { date: "2026-03-03T00:00:00" },
      { date: "2026-04-01" },
      { date: "2026-02-31" },
      {},
      { recurrence: "yearly", date: "2026-03-03" },
      { date: "2026-03-03", enabled: false },
    ];
    const events = fields.map((f, i) => event({ ...f, id: `e${i}` }));
    const cells = v3MonthCells(new Date(2026, 2, 1));
    const byDay = byDayOf(events, cells);
    expect([...byDay.keys()]).toEqual(cells.map(isoDay));
    for (const day of cells) {
      const ids = (byDay.get(isoDay(day)) ?? []).map((e) => e.id);
      expect([isoDay(day), ids]).toEqual([
        isoDay(day),
        events.filter((e) => occurs(e, day)).map((e) => e.id),
      ]);
    }
  });
});

describe("the v3 day column's blocks", () => {
  it.each([
    ["10:00 to 10:05: at least 15 minutes, at least 28 px", "10:00", "10:05", 96, 28, true],
    ["no end: 30 minutes", "09:00", undefined, 64, 28, true],
    ["an hour and a half", "12:00", "13:30", 160, 45, false],
    ["06:00 is kept at the top", "06:00", "07:00", 0, 29, true],
    ["23:30 is kept inside the bottom", "23:30", undefined, 512 - 28, 28, true],
    ["an end before the start counts 15 minutes", "10:00", "09:00", 96, 28, true],
  ])("%s", (_name, time, endTime, top, height, compact) => {
    expect(dayBlock({ time, endTime })).toEqual({ top, height, compact });
  });
});

describe("the editor's summary", () => {
  const base: SummaryInput = {
    title: "Dentista",
    time: "17:00",
    recurrence: "once",
    date: "2026-03-03",
    notifyApp: true,
    notifyVoice: true,
    notifyTelegram: false,
    remindBefore: 30,
  };
  it.each([
    [
      "the example",
      {},
      "«Dentista» es el martes 3 de marzo a las 17:00; te aviso en la app y por voz 30 minutos antes.",
    ],
    [
      "no channel",
      { notifyApp: false, notifyVoice: false },
      "«Dentista»: no te aviso el martes 3 de marzo a las 17:00.",
    ],
    [
      "offset 0",
      { remindBefore: 0 },
      "«Dentista»: te aviso en la app y por voz el martes 3 de marzo a las 17:00.",
    ],
    [
      "weekly names, every channel, an hour",
      {
        recurrence: "weekly",
        weekDays: [2, 0],
        notifyTelegram: true,
        remindBefore: 60,
        time: "09:00",
      },
      "«Dentista» es los lunes y miércoles a las 9:00; te aviso en la app, por voz y por Telegram 1 hora antes.",
    ],
    [
      "monthly from its date, a day before",
      { recurrence: "monthly", date: "2026-03-05", remindBefore: 1440 },
      "«Dentista» es el día 5 de cada mes a las 17:00; te aviso en la app y por voz un día antes.",
    ],
    [
      "no title",
      { title: "  " },
      "Es el martes 3 de marzo a las 17:00; te aviso en la app y por voz 30 minutos antes.",
    ],
    [
      "daily, nothing chosen yet",
      { recurrence: "daily", time: "" },
      "«Dentista» es todos los días a las …; te aviso en la app y por voz 30 minutos antes.",
    ],
    [
      "weekly without days",
      { recurrence: "weekly", weekDays: [] },
      "«Dentista» es los días que elijas a las 17:00; te aviso en la app y por voz 30 minutos antes.",
    ],
    [
      "once without a date",
      { date: undefined },
      "«Dentista» es el día que elijas a las 17:00; te aviso en la app y por voz 30 minutos antes.",
    ],
  ] as const)("%s", (_name, change, expected) => {
    expect(eventSummary({ ...base, ...change } as SummaryInput)).toBe(expected);
  });
});

describe("undoing a deletion", () => {
  it("posts again only what the user gave", () => {
    const gone = event({
      id: "e9",
      createdAt: "2026-01-01T00:00:00Z",
      source: "web",
      endTime: "10:00",
      allDay: false,
      location: "Consultorio",
      date: "2026-03-03",
    });
    expect(eventForUndo(gone)).toEqual({
      type: "task",
      title: "x",
      description: "",
      time: "09:00",
      recurrence: "once",
      date: "2026-03-03",
    });
  });
});
