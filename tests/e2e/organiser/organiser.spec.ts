// The calendar and "Mis cosas" in Chromium, in both designs, inside the whole program against the
// fake box, in Mexico City's time zone: events made, changed, deleted and brought back; items
// made, undone, and shown as the box announces them.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { organiser, seedEvent, seedItem } from "../../fakebox/routes/organiser";
import { test } from "../fixtures";
import { expect, openOrganiser, todayField, ZONE } from "./openOrganiser";

// The runner may be on another day than the pages (UTC past midnight is still the evening there).
test.use({ timezoneId: ZONE });

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

test("classic: an event at 23:30 shows on its own day, and a deleted one is gone", async ({
  context,
  host,
}) => {
  const main = await openOrganiser(context, host, box, "classic", "Calendario");
  await main.getByRole("button", { name: "Nuevo evento" }).click();
  const dialog = main.getByRole("dialog", { name: "Nuevo evento" });
  await dialog.getByPlaceholder("ej. Tomar medicina, Reunión...").fill("Llamar a mamá");
  await dialog.getByLabel("Hora").fill("23:30");
  await dialog.getByRole("button", { name: "Guardar" }).click();
  const day = main.getByRole("region", { name: "Día elegido" });
  await expect(day.getByText("Llamar a mamá")).toBeVisible();
  const [sent] = box.requests("POST", "events/");
  expect(sent.body).toMatchObject({ time: "23:30", date: todayField() });
  await day.getByRole("button", { name: "Eliminar Llamar a mamá" }).click();
  await expect(day.getByText("Sin eventos")).toBeVisible();
  // The day empties before the box has answered the delete.
  await expect.poll(() => organiser(box).events.get("p-ana")).toEqual([]);
});

test("classic: a note made, undone, and one the box announces appears", async ({
  context,
  host,
}) => {
  const main = await openOrganiser(context, host, box, "classic", "Mis cosas");
  await main.getByRole("tab", { name: "Notas" }).click();
  await main.getByRole("button", { name: "Nuevo" }).click();
  const dialog = main.getByRole("dialog", { name: "Crear nuevo" });
  await dialog.getByLabel("Título").fill("Comprar flores");
  await dialog.getByRole("button", { name: "Crear" }).click();
  await expect(main.getByText("Comprar flores")).toBeVisible();
  await main.getByRole("button", { name: "Deshacer" }).click();
  await expect(main.getByText("Comprar flores")).toBeHidden();
  const note = seedItem(box, "p-ana", { kind: "note", title: "Nota de la caja" });
  box.notify({ type: "item_changed", op: "item_created", item: { id: note.id } }, "p-ana");
  await expect(main.getByText("Nota de la caja")).toBeVisible();
  const writes = box.log.filter((e) => e.method === "POST" && e.path.endsWith("/items/"));
  expect(writes[0].query.session_id).toBeTruthy();
});

test("v3: an event made, changed, deleted and brought back from the toast", async ({
  context,
  host,
}) => {
  // v3 toasts show one after another for 4 s each, and this walk waits for three of them in
  // turn: at least 8 s of the program's own timers before any of the page's work.
  test.setTimeout(60_000);
  const main = await openOrganiser(context, host, box, "v3", "Calendario");
  await expect(main.getByText("Tu calendario está vacío")).toBeVisible();
  await main.getByRole("button", { name: "Nuevo evento" }).click();
  const editor = main.getByRole("dialog", { name: "Nuevo evento" });
  await editor.getByPlaceholder("Ej. Dentista").fill("Dentista");
  await editor.getByLabel("A qué hora").fill("23:30");
  await editor.getByRole("button", { name: "Guardar" }).click();
  await expect(main.getByText("Agendé «Dentista»")).toBeVisible();
  const day = main.getByRole("region", { name: "Tu día" });
  await day.getByRole("button", { name: /Dentista/ }).click();
  await main.getByRole("button", { name: "Editar" }).click();
  const edit = main.getByRole("dialog", { name: "Editar evento" });
  await edit.getByPlaceholder("Ej. Dentista").fill("Dentista Roma");
  await edit.getByRole("button", { name: "Guardar" }).click();
  await expect(main.getByText("Cambié «Dentista Roma»")).toBeVisible();
  await day.getByRole("button", { name: /Dentista Roma/ }).click();
  await main.getByRole("button", { name: "Eliminar" }).click();
  const toast = main.locator(".cf-toast", { hasText: "Eliminé «Dentista Roma»" });
  await toast.getByRole("button", { name: "Deshacer" }).click();
  await expect(main.getByText("Regresé «Dentista Roma»")).toBeVisible();
  await expect(day.getByRole("button", { name: /Dentista Roma/ })).toBeVisible();
  expect(box.requests("POST", "events/")).toHaveLength(2);
});

test("v3: events that overlap in the day column sit side by side, and each opens its own card", async ({
  context,
  host,
}) => {
  const today = { type: "appointment", recurrence: "once", date: todayField() };
  seedEvent(box, "p-ana", { ...today, title: "Dentista", time: "10:00" });
  seedEvent(box, "p-ana", { ...today, title: "Llamar al banco", time: "10:00" });
  seedEvent(box, "p-ana", {
    ...today,
    title: "Feria del libro",
    time: "00:00",
    endTime: "23:59",
    allDay: true,
  });
  const main = await openOrganiser(context, host, box, "v3", "Calendario");
  const day = main.getByRole("region", { name: "Tu día" });
  await expect(day.getByText("3 cosas en tu día")).toBeVisible();
  for (const title of ["Dentista", "Llamar al banco", "Feria del libro"]) {
    // A click lands on the block's middle: Playwright refuses it when another block covers it.
    await day.getByRole("button", { name: new RegExp(title) }).click({ timeout: 5_000 });
    const card = main.getByRole("dialog", { name: title });
    await expect(card).toBeVisible();
    await card.getByRole("button", { name: "Cerrar" }).click();
  }
});

test("v3: a task for today, ticked, deleted and brought back; the box's note appears live", async ({
  context,
  host,
}) => {
  seedEvent(box, "p-ana", {
    type: "appointment",
    title: "Cena",
    time: "20:30",
    date: todayField(),
  });
  const main = await openOrganiser(context, host, box, "v3", "Mis cosas");
  await expect(main.getByText("Sincronizado en vivo")).toBeVisible();
  await expect(main.getByText("20:30 · Cena")).toBeVisible();
  const add = main.getByPlaceholder("Agregar algo para hoy…");
  await add.fill("Regar las plantas");
  await add.press("Enter");
  await expect(main.getByText("Agregué «Regar las plantas»")).toBeVisible();
  const row = main.getByTestId("v3-task").filter({ hasText: "Regar las plantas" });
  await row.getByRole("checkbox").click();
  await expect(main.getByText("Completaste «Regar las plantas»")).toBeVisible();
  await row.getByRole("button", { name: "Borrar" }).click();
  await row.getByRole("button", { name: "Sí" }).click();
  const toast = main.locator(".cf-toast", { hasText: "Borré «Regar las plantas»" });
  await toast.getByRole("button", { name: "Deshacer" }).click();
  await expect(main.getByText("Regresé «Regar las plantas»")).toBeVisible();
  const note = seedItem(box, "p-ana", { kind: "note", title: "Nota de la caja" });
  box.notify({ type: "item_changed", op: "item_created", item: { id: note.id } }, "p-ana");
  await expect(main.getByText("Nota de la caja")).toBeVisible();
});
