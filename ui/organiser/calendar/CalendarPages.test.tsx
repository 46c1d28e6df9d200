// Both calendars against the fake box: what the classic dialog sends, a refused create, the v3
// editor's saves and refusals, and the undo of a deletion.
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { organiser, seedEvent } from "../../../tests/fakebox/routes/organiser";
import { ANA, mountSignedIn as mount, signedInPageBox } from "../../testing/signedInPage";
import { CalendarPage } from "./CalendarPage";
import { V3CalendarPage } from "./V3CalendarPage";

const box = signedInPageBox();
const posted = () =>
  box.current.requests("POST", "events/").map((r) => r.body as Record<string, unknown>);

async function openClassicDialog() {
  mount(<CalendarPage />);
  await waitFor(() => expect(box.current.requests("GET", "events/")).toHaveLength(1));
  fireEvent.click(screen.getByRole("button", { name: "Nuevo evento" }));
  return screen.getByRole("dialog");
}

describe("classic calendar", () => {
  it("sends a weekly event on L and X as Monday 0 and Wednesday 2, and keeps Guardar off without a day", async () => {
    const dialog = await openClassicDialog();
    fireEvent.change(within(dialog).getByPlaceholderText("ej. Tomar medicina, Reunión..."), {
      target: { value: "Natación" },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: "Semanal" }));
    const save = within(dialog).getByRole("button", { name: "Guardar" });
    expect(save).toHaveProperty("disabled", true);
    fireEvent.click(within(dialog).getByRole("button", { name: "L" }));
    fireEvent.click(within(dialog).getByRole("button", { name: "X" }));
    fireEvent.click(save);
    await waitFor(() => expect(posted()).toHaveLength(1));
    expect(posted()[0]).toEqual({
      type: "task",
      title: "Natación",
      description: "",
      time: "09:00",
      recurrence: "weekly",
      enabled: true,
      notifyApp: true,
      notifyVoice: false,
      notifyTelegram: false,
      weekDays: [0, 2],
    });
    expect((await screen.findAllByText("Natación")).length).toBeGreaterThan(0);
  });

  it("says so when the box refuses a new event, the dialog closed", async () => {
    const dialog = await openClassicDialog();
    box.current.script("POST", "events/", { status: 500, body: { detail: "falla" } });
    fireEvent.change(within(dialog).getByPlaceholderText("ej. Tomar medicina, Reunión..."), {
      target: { value: "Pastilla" },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: "Guardar" }));
    expect(await screen.findByRole("alert")).toHaveProperty(
      "textContent",
      "No se pudo crear el evento",
    );
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("brings a deleted event back when the box refuses the deletion", async () => {
    seedEvent(box.current, "p-ana", { title: "Yoga", recurrence: "daily" });
    mount(<CalendarPage />);
    const remove = await screen.findByRole("button", { name: "Eliminar Yoga" });
    box.current.script("DELETE", "events/:id", { status: 500 });
    fireEvent.click(remove);
    await waitFor(() => expect(box.current.requests("GET", "events/")).toHaveLength(2));
    expect(await screen.findByRole("button", { name: "Eliminar Yoga" })).toBeTruthy();
  });
});

describe("v3 calendar", () => {
  async function mountV3() {
    mount(<V3CalendarPage auth={ANA} />);
    await waitFor(() => expect(screen.queryByText("Leyendo tu día…")).toBeNull());
  }

  it("deletes with an undo that posts the event again without what the box made", async () => {
    seedEvent(box.current, "p-ana", {
      type: "appointment",
      title: "Dentista",
      recurrence: "daily",
      time: "17:00",
      endTime: "18:00",
      allDay: false,
      location: "Consultorio",
      source: "web",
      remindBefore: 30,
    });
    await mountV3();
    fireEvent.click(await screen.findByRole("button", { name: /Dentista/ }));
    fireEvent.click(screen.getByRole("button", { name: "Eliminar" }));
    const toast = await screen.findByText("Eliminé «Dentista»");
    fireEvent.click(
      within(toast.closest(".cf-toast") as HTMLElement).getByRole("button", { name: "Deshacer" }),
    );
    await screen.findByText("Regresé «Dentista»");
    const again = posted()[0];
    expect(Object.keys(again).sort()).toEqual([
      "description",
      "enabled",
      "notifyApp",
      "notifyTelegram",
      "notifyVoice",
      "recurrence",
      "remindBefore",
      "time",
      "title",
      "type",
    ]);
    const [stored] = organiser(box.current).events.get("p-ana") ?? [];
    expect(stored.id).not.toBe("ev-1");
  });

  it("shows a phone event's card without Editar or Eliminar, and Escape closes it", async () => {
    seedEvent(box.current, "p-ana", { title: "Cena", recurrence: "daily", source: "device" });
    await mountV3();
    fireEvent.click(await screen.findByRole("button", { name: /Cena/ }));
    const card = screen.getByRole("dialog", { name: "Cena" });
    expect(card.textContent).toContain(" · de tu celular");
    expect(card.textContent).toContain("Se cambia en tu celular");
    expect(within(card).queryByRole("button", { name: "Editar" })).toBeNull();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    [405, "Tu caja todavía no sabe cambiar eventos: actualízala y vuelve a intentarlo."],
    [500, "No pude guardarlo; tu caja no contestó. Vuelve a intentarlo."],
  ])("says why an edit was refused with %i", async (status, text) => {
    seedEvent(box.current, "p-ana", { title: "Yoga", recurrence: "daily" });
    if (status === 405) organiser(box.current).refuseEventChanges = true;
    else box.current.script("PATCH", "events/:id", { status });
    await mountV3();
    fireEvent.click(await screen.findByRole("button", { name: /Yoga/ }));
    fireEvent.click(screen.getByRole("button", { name: "Editar" }));
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("saves a new once event in another month and moves there", async () => {
    await mountV3();
    fireEvent.click(screen.getByRole("button", { name: "Nuevo evento" }));
    const editor = screen.getByRole("dialog", { name: "Nuevo evento" });
    fireEvent.change(within(editor).getByPlaceholderText("Ej. Dentista"), {
      target: { value: "Boda" },
    });
    const now = new Date();
    const later = new Date(now.getFullYear(), now.getMonth() + 2, 15);
    const iso = `${later.getFullYear()}-${String(later.getMonth() + 1).padStart(2, "0")}-15`;
    fireEvent.change(within(editor).getByLabelText("Qué día"), { target: { value: iso } });
    fireEvent.click(within(editor).getByRole("button", { name: "Guardar" }));
    await screen.findByText("Agendé «Boda»");
    expect(posted()[0]).toMatchObject({
      title: "Boda",
      date: iso,
      recurrence: "once",
      type: "appointment",
    });
    expect(screen.getByRole("gridcell", { name: /^15 de .*, 1 evento/ })).toHaveProperty(
      "ariaSelected",
      "true",
    );
  });

  it("shows a busy day's two earliest titles and +N, and a click on +N opens the day", async () => {
    const now = new Date();
    const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() === 20 ? 21 : 20);
    const month = String(day.getMonth() + 1).padStart(2, "0");
    const date = `${day.getFullYear()}-${month}-${day.getDate()}`;
    for (const [title, time] of [
      ["Tarde", "18:00"],
      ["Temprano", "07:30"],
      ["Comida", "14:00"],
      ["Mediodía", "12:00"],
      ["Noche", "21:00"],
    ])
      seedEvent(box.current, "p-ana", { title, time, date });
    seedEvent(box.current, "p-ana", { title: "Agua", recurrence: "daily" });
    await mountV3();
    const cell = await screen.findByRole("gridcell", {
      name: new RegExp(`^${day.getDate()} de .*, 6 eventos`),
    });
    expect([...cell.querySelectorAll(".org-cell-t")].map((t) => t.textContent)).toEqual([
      "Temprano",
      "Mediodía",
    ]);
    fireEvent.click(within(cell).getByText("+3"));
    expect(cell).toHaveProperty("ariaSelected", "true");
    const column = screen.getByRole("region", { name: "Tu día" });
    expect(within(column).getByRole("status").textContent).toBe("6 cosas en tu día");
    expect(within(column).getByRole("button", { name: /Noche/ })).toBeTruthy();
  });

  it("shows the load failure, and the hint with the assistant's name", async () => {
    box.current.scriptAlways("GET", "events/", { status: 500 });
    mount(<V3CalendarPage auth={ANA} />);
    expect(await screen.findByText("No pude leer tu calendario")).toBeTruthy();
    expect(screen.getByText(/También puedes decirle a Velmora/)).toBeTruthy();
  });
});

describe("the month grid by keyboard", () => {
  afterEach(() => vi.useRealTimers());

  // Saturday 31 January 2026: the classic grid ends there, the v3 one draws up to Sunday 1 February.
  it.each([
    ["classic", () => mount(<CalendarPage />), "Febrero 2026"],
    ["v3", () => mount(<V3CalendarPage auth={ANA} />), "Enero 2026"],
  ] as const)(
    "%s: one Tab stop, the arrows, Home, End and the page keys move the focus, a press chooses",
    async (_, open, monthAfterRight) => {
      vi.useFakeTimers({ toFake: ["Date"], now: new Date(2026, 0, 31, 10) });
      open();
      await waitFor(() => expect(box.current.requests("GET", "events/")).toHaveLength(1));
      const grid = screen.getByRole("grid", { name: "Mes" });
      const days = () => [...grid.querySelectorAll<HTMLElement>("[data-day]")];
      expect(
        days()
          .filter((d) => d.tabIndex === 0)
          .map((d) => d.dataset.day),
      ).toEqual(["2026-01-31"]);
      days()
        .find((d) => d.dataset.day === "2026-01-31")
        ?.focus();
      const walked: string[] = [];
      for (const key of [
        "ArrowRight",
        "PageUp",
        "ArrowUp",
        "End",
        "Home",
        "PageDown",
        "ArrowLeft",
      ]) {
        fireEvent.keyDown(document.activeElement as HTMLElement, { key });
        const focused = document.activeElement as HTMLElement;
        walked.push(`${key} ${focused.dataset.day}`);
        if (key === "ArrowRight") expect(screen.getByText(monthAfterRight)).toBeTruthy();
        // The focused day keeps its name, read with its month.
        expect(focused.getAttribute("role")).toBe("gridcell");
        expect(focused.textContent).toMatch(
          new RegExp(`^${Number(focused.dataset.day?.slice(8))} de `),
        );
        expect(days().filter((d) => d.tabIndex === 0)).toEqual([focused]);
      }
      expect(walked).toEqual([
        "ArrowRight 2026-02-01",
        "PageUp 2026-01-01",
        "ArrowUp 2025-12-25",
        "End 2025-12-28",
        "Home 2025-12-22",
        "PageDown 2026-01-22",
        "ArrowLeft 2026-01-21",
      ]);
      const focused = document.activeElement as HTMLElement;
      expect(focused).toHaveProperty("ariaSelected", "false");
      // A day is a native button: Enter and Space reach it as this click.
      fireEvent.click(focused);
      expect(focused).toHaveProperty("ariaSelected", "true");
    },
  );
});
