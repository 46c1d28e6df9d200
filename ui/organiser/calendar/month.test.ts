import { describe, expect, it } from "vitest";
import { isoDay } from "../common/dates";
import { occursClassic, type CalendarEvent } from "./events";
import { classicMonthCells, upcomingInMonth, v3MonthCells } from "./month";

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
