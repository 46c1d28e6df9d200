import { describe, expect, it } from "vitest";
import {
  agoText,
  backfillDays,
  backfillDefaults,
  backfillReady,
  categoryLabel,
  dayOfMonth,
  readLastReport,
  readLearned,
} from "./learned";

const now = new Date(2026, 2, 20, 8, 0).getTime();
const daysAgo = (n: number) => {
  const at = new Date(2026, 2, 20 - n, 12, 0);
  return `${at.getFullYear()}-${String(at.getMonth() + 1).padStart(2, "0")}-${String(at.getDate()).padStart(2, "0")}`;
};

describe("the nightly reports' dates", () => {
  it.each([
    [0, "hoy"],
    [1, "ayer"],
    [6, "hace 6 días"],
    [7, "hace 1 semana"],
    [13, "hace 1 semana"],
    [29, "hace 4 semanas"],
    [30, "hace 1 mes"],
    [59, "hace 1 mes"],
    [95, "hace 3 meses"],
  ])("a report of %i days ago reads %s", (days, text) => {
    expect(agoText(daysAgo(days), now + 12 * 3600_000)).toBe(text);
  });

  it.each([
    ["just after midnight", new Date(2026, 2, 20, 0, 20).getTime()],
    ["just before midnight", new Date(2026, 2, 20, 23, 50).getTime()],
  ])("counts calendar days %s", (_, at) => {
    expect(agoText(daysAgo(1), at)).toBe("ayer");
    expect(agoText(daysAgo(0), at)).toBe("hoy");
    expect(agoText(new Date(2026, 2, 19, 23, 0).toISOString(), at)).toBe("ayer");
  });

  it("takes a bare date at noon, so it stays on its day", () => {
    expect(dayOfMonth("2026-03-01")).toBe("1 de marzo");
    expect(dayOfMonth("no es fecha")).toBe("");
  });

  it.each([
    ["the defaults", "2026-03-13", "2026-03-19", true],
    ["from after to", "2026-03-19", "2026-03-13", false],
    ["today", "2026-03-19", "2026-03-20", false],
    ["a missing day", "", "2026-03-19", false],
  ])("sends a backfill for %s: %s", (_, from, to, ready) => {
    const { max } = backfillDefaults(now);
    expect(backfillReady(from, to, max)).toBe(ready);
  });

  it("starts the backfill a week back and ends it yesterday", () => {
    expect(backfillDefaults(now)).toEqual({
      from: "2026-03-13",
      to: "2026-03-19",
      max: "2026-03-19",
    });
    expect(backfillDays("2026-03-13", "2026-03-19")).toBe(7);
  });
});

describe("the nightly reports' answers", () => {
  it("reads what it can and drops unknown consolidations", () => {
    const learned = readLearned(
      { patterns: [{ category: "weird", max_confidence: 3 }], reports_in_window: 2 },
      { consolidations: [{ type: "shred" }, { type: "merge", ids: [1, 2] }], facts: "x" },
    );
    expect(learned.patterns[0]).toMatchObject({ confidence: 1, category: "weird" });
    expect(categoryLabel(learned.patterns[0].category)).toBe("Otro");
    expect(learned.consolidations).toHaveLength(1);
    expect(learned.facts).toEqual([]);
    expect(learned.reports).toBe(2);
    expect(
      readLastReport({ reports: [{ analysis_date: "2026-03-19", duration_seconds: 20 }] }),
    ).toEqual({
      date: "2026-03-19",
      minutes: 1,
    });
  });
});
