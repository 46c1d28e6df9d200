import { describe, expect, it } from "vitest";
import { dayOf, isoDay } from "../common/dates";
import { occursClassic, type CalendarEvent } from "./events";
import { classicMonthCells, dayForKey, upcomingInMonth, v3MonthCells } from "./month";

const ev = (id: string, fields: Partial<CalendarEvent>): CalendarEvent => ({
  id,
  type: "task",
  title: id,
  description: "",
  time: "09:00",
  recurrence: "once",
  ...fields,
});

describe("month grids", () => {
  it.each([
    // March 2026 starts on a Sunday: six blanks, 31 days, five blanks.
    [new Date(2026, 2, 1), 6, 42],
    // February 2027 starts on a Monday and has 28 days: no blank at all.
    [new Date(2027, 1, 1), 0, 28],
  ])("classic %s: %i blanks first, %i cells", (month, blanks, cells) => {
    const grid = classicMonthCells(month);
    expect(grid.findIndex((c) => c !== null)).toBe(blanks);
    expect(grid).toHaveLength(cells);
  });

  it("v3 fills whole weeks with the neighbouring months' days", () => {
    const grid = v3MonthCells(new Date(2026, 2, 1));
    expect([isoDay(grid[0]), isoDay(grid[grid.length - 1]), grid.length]).toEqual([
      "2026-02-23",
      "2026-04-05",
      42,
    ]);
  });
});

describe("the month's next occurrences", () => {
  const events = [
    ev("daily-late", { recurrence: "daily", time: "21:00" }),
    ev("daily-early", { recurrence: "daily", time: "07:00" }),
    ev("once", { date: "2026-03-30", time: "08:00" }),
  ];

  it("starts today in the current month, by day then time, at most 20", () => {
    const list = upcomingInMonth(
      events,
      new Date(2026, 2, 1),
      new Date(2026, 2, 28, 22),
      occursClassic,
    );
    expect(list.map((o) => `${o.day.getDate()} ${o.event.id}`)).toEqual([
      "28 daily-early",
      "28 daily-late",
      "29 daily-early",
      "29 daily-late",
      "30 daily-early",
      "30 once",
      "30 daily-late",
      "31 daily-early",
      "31 daily-late",
    ]);
    const whole = upcomingInMonth(
      events,
      new Date(2026, 3, 1),
      new Date(2026, 2, 28),
      occursClassic,
    );
    expect([whole.length, whole[0].day.getDate()]).toEqual([20, 1]);
  });
});

describe("the keys of a month grid", () => {
  // From Thursday 1 October 2026 and Saturday 31 January 2026.
  it.each([
    ["ArrowLeft", "2026-10-01", false, "2026-09-30"],
    ["ArrowDown", "2026-10-01", false, "2026-10-08"],
    ["ArrowUp", "2026-10-01", false, "2026-09-24"],
    ["Home", "2026-10-01", false, "2026-09-28"],
    ["Home", "2026-10-01", true, "2026-10-01"],
    ["End", "2026-10-01", false, "2026-10-04"],
    ["End", "2026-01-31", true, "2026-01-31"],
    ["End", "2026-01-31", false, "2026-02-01"],
    ["PageDown", "2026-01-31", false, "2026-02-28"],
    ["PageUp", "2026-03-31", false, "2026-02-28"],
    ["PageDown", "2026-12-15", false, "2027-01-15"],
  ])("%s from %s (month only: %s) reaches %s", (key, from, monthOnly, to) => {
    const day = dayOf(from) as Date;
    const month = new Date(day.getFullYear(), day.getMonth(), 1);
    expect(isoDay(dayForKey(key, day, monthOnly ? month : undefined) as Date)).toBe(to);
  });

  it("leaves every other key to the page", () => {
    expect(["Enter", " ", "Tab", "a"].map((key) => dayForKey(key, new Date()))).toEqual([
      null,
      null,
      null,
      null,
    ]);
  });
});
