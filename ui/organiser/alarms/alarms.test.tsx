// The alarms against the fake box: repetition words, the list's changes and refusals, and the
// ringing card's once-per-ring rule and its snooze.
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { alarmFired, planner, seedAlarm } from "../../../tests/fakebox/routes/organiser";
import { mountSignedIn as mount, signedInPageBox } from "../../testing/signedInPage";
import { alarmTimeText, repeatLabel, type Alarm } from "./alarms";
import { AlarmOverlay } from "./AlarmOverlay";
import { AlarmsPage } from "./AlarmsPage";

const box = signedInPageBox();

describe("repetition words", () => {
  it.each([
    ["FREQ=DAILY", "Todos los días"],
    ["FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "Lunes a viernes"],
    ["FREQ=WEEKLY;BYDAY=SA,SU", "Fines de semana"],
    ["FREQ=WEEKLY", "Cada semana"],
    ["FREQ=MONTHLY", "Cada mes"],
    ["FREQ=WEEKLY;BYDAY=MO,WE", "Cada lun, mié"],
    ["FREQ=MONTHLY;BYDAY=1MO", "Cada 1MO"],
    ["FREQ=YEARLY", "Recurrente"],
  ])("%s reads %s", (rule, label) => expect(repeatLabel(rule)).toBe(label));

  const now = new Date(2026, 2, 10, 12, 0);
  const at = (d: Date, rrule: string | null = null): Alarm => ({
    id: "a",
    label: "x",
    scheduled_at: d.toISOString(),
    rrule,
    is_active: true,
  });
  it.each([
    [at(new Date(2026, 2, 10, 7, 5)), "Hoy · 07:05"],
    [at(new Date(2026, 2, 11, 21, 30)), "Mañana · 21:30"],
    [at(new Date(2026, 3, 2, 8, 0)), "2 abr · 08:00"],
    [at(new Date(2026, 3, 2, 8, 0), "FREQ=DAILY"), "Todos los días · 08:00"],
  ])("the next ring of %#", (alarm, text) => expect(alarmTimeText(alarm, now)).toBe(text));
});

describe("Alarmas", () => {
  const field = () => screen.getByPlaceholderText(/Ej: en 10 minutos/);

  it("creates from a sentence in time order, empties the field and shows a refusal under it", async () => {
    seedAlarm(box.current, "p-ana", {
      label: "Lejana",
      scheduled_at: new Date(Date.now() + 3 * 86_400_000).toISOString(),
    });
    mount(<AlarmsPage />);
    expect(await screen.findByText("Lejana")).toBeTruthy();
    expect(screen.getByText("1 activa")).toBeTruthy();
    fireEvent.change(field(), { target: { value: "en 5 minutos" } });
    fireEvent.keyDown(field(), { key: "Enter" });
    await screen.findByText("2 activas");
    expect(field()).toHaveProperty("value", "");
    expect(document.activeElement).toBe(field());
    expect(box.current.requests("POST", "alarms")[0].body).toEqual({
      natural_language: "en 5 minutos",
      label: "Alarma",
    });
    const labels = [...document.querySelectorAll("[data-alarm] p.font-medium")].map(
      (p) => p.textContent,
    );
    expect(labels).toEqual(["Alarma", "Lejana"]);

    fireEvent.change(field(), { target: { value: "cuando llueva" } });
    fireEvent.click(screen.getByRole("button", { name: "Crear" }));
    expect((await screen.findByRole("alert")).textContent).toMatch(/No entendí cuándo/);
    fireEvent.change(field(), { target: { value: "cuando llueva." } });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("reloads the list when the box refuses a delete or a switch", async () => {
    seedAlarm(box.current, "p-ana", { label: "Pastilla" });
    mount(<AlarmsPage />);
    await screen.findByText("Pastilla");
    box.current.script("DELETE", "alarms/:id", { status: 500, body: { detail: "no" } });
    fireEvent.click(screen.getByRole("button", { name: "Eliminar" }));
    await waitFor(() => expect(box.current.requests("GET", "alarms")).toHaveLength(2));
    expect(await screen.findByText("Pastilla")).toBeTruthy();
    fireEvent.click(screen.getByRole("switch", { name: "Desactivar" }));
    expect(await screen.findByRole("switch", { name: "Activar" })).toBeTruthy();
    expect(await screen.findByText("Inactivas")).toBeTruthy();
  });

  it("shows the load failure and the empty texts", async () => {
    box.current.script("GET", "alarms", { status: 500 });
    mount(<AlarmsPage />);
    expect((await screen.findByRole("alert")).textContent).toBe("Error cargando alarmas");
    expect(screen.getByText("No hay alarmas en el historial")).toBeTruthy();
  });
});

describe("the ringing card", () => {
  async function ring(message: Record<string, unknown>) {
    await act(async () => {
      box.current.notify(message, "p-ana");
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
  }
  async function mounted() {
    mount(<AlarmOverlay />);
    await box.current.waitForSocket();
  }

  it("shows one ring once and the same alarm ringing later again", async () => {
    const alarm = seedAlarm(box.current, "p-ana", { label: "Despertar", snooze_minutes: 1 });
    await mounted();
    const fired = alarmFired(box.current, alarm);
    await ring(fired);
    fireEvent.click(await screen.findByRole("button", { name: "Descartar" }));
    await ring(fired);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    box.current.clock.advance(60_000);
    await ring(alarmFired(box.current, alarm));
    expect(await screen.findByRole("alertdialog")).toBeTruthy();
    expect(screen.getByText("Despertar")).toBeTruthy();
    await waitFor(() =>
      expect(box.current.requests("POST", `alarms/${alarm.id}/dismiss`)).toHaveLength(1),
    );
  });

  it("posts the offered minutes and closes even when the box fails", async () => {
    const alarm = seedAlarm(box.current, "p-ana", { snooze_minutes: 7, briefing: "Hoy llueve." });
    await mounted();
    box.current.script("POST", "alarms/:id/snooze", { status: 500 });
    await ring(alarmFired(box.current, alarm));
    expect(screen.getByText("Hoy llueve.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Posponer 7 min" }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(box.current.requests("POST", `alarms/${alarm.id}/snooze`)[0].body).toEqual({
      minutes: 7,
    });
  });

  it("offers no snooze when the ring names no minutes", async () => {
    const alarm = seedAlarm(box.current, "p-ana", { snooze_minutes: null });
    await mounted();
    await ring(alarmFired(box.current, alarm));
    expect(await screen.findByRole("button", { name: "Descartar" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Posponer/ })).toBeNull();
    expect(planner(box.current).alarms.get("p-ana")).toHaveLength(1);
  });
});
