import { describe, expect, it } from "vitest";
import type { CalendarEvent } from "./events";
import { editorFields, formOf, formReady, newForm, type EditorForm } from "./v3Editor";

// Wednesday 4 March 2026.
const day = new Date(2026, 2, 4);

describe("the v3 editor", () => {
  it.each([
    ["a new form without a title", {}, false],
    ["a title", { title: "Dentista" }, true],
    ["only spaces", { title: "   " }, false],
    ["no time", { title: "x", time: "" }, false],
    ["weekly without days", { title: "x", recurrence: "weekly", weekDays: [] }, false],
    ["monthly without a date", { title: "x", recurrence: "monthly", date: "" }, false],
    ["daily without a date", { title: "x", recurrence: "daily", date: "" }, true],
  ] as const)("%s: Guardar %s", (_name, change, ready) => {
    expect(formReady({ ...newForm(day), ...(change as Partial<EditorForm>) })).toBe(ready);
  });

  it("starts on an appointment at 09:00, once, on the chosen day and its weekday, by the app", () => {
    expect(newForm(day)).toMatchObject({
      type: "appointment",
      time: "09:00",
      recurrence: "once",
      date: "2026-03-04",
      weekDays: [2],
      notifyApp: true,
      remindBefore: 0,
    });
  });

  it("sends a new once event with its date and no other day field", () => {
    const fields = editorFields(
      { ...newForm(day), title: " Dentista ", notifyApp: false, remindBefore: 30 },
      null,
    );
    expect(fields).toEqual({
      type: "appointment",
      title: "Dentista",
      description: "",
      time: "09:00",
      recurrence: "once",
      enabled: true,
      remindBefore: 0,
      notifyApp: false,
      notifyVoice: false,
      notifyTelegram: false,
      date: "2026-03-04",
    });
  });

  it("empties the other kinds' fields when an edit changes the repetition", () => {
    const monthly: CalendarEvent = {
      id: "e1",
      type: "medication",
      title: "Pastilla",
      description: "con agua",
      time: "08:00",
      recurrence: "monthly",
      monthDay: 5,
      date: "2026-01-05",
      notifyVoice: true,
      remindBefore: 10,
    };
    const form = { ...formOf(monthly, day), recurrence: "weekly" as const, weekDays: [4, 0, 4] };
    expect(editorFields(form, monthly)).toMatchObject({
      description: "con agua",
      date: null,
      monthDay: null,
      weekDays: [0, 4],
      remindBefore: 10,
    });
    expect(editorFields(formOf(monthly, day), monthly)).toMatchObject({
      date: "2026-01-05",
      monthDay: 5,
      weekDays: [],
    });
  });
});
