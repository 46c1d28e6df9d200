// Alarms, the inbox, the daily briefing and workspace tasks in Chromium, inside the whole program
// against the fake box, as a new user tries them.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { planner, ringDueAlarms, seedPending, seedTask } from "../../fakebox/routes/organiser";
import { test } from "../fixtures";
import { expect, openOrganiser } from "./openOrganiser";
import { answerAsk } from "../asks";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

test("classic: an alarm made from «en 1 minuto» rings its card once, and again after a snooze", async ({
  context,
  host,
}) => {
  const main = await openOrganiser(context, host, box, "classic", "Alarmas");
  await main.getByPlaceholder(/Ej: en 10 minutos/).fill("en 1 minuto");
  await main.getByPlaceholder(/Ej: en 10 minutos/).press("Enter");
  await expect(main.getByText("1 activa")).toBeVisible();
  await expect.poll(() => box.sockets().some((s) => s.open && s.profileId === "p-ana")).toBe(true);
  box.clock.advance(61_000);
  expect(ringDueAlarms(box)).toHaveLength(1);
  const card = main.getByRole("alertdialog", { name: "Alarma" });
  await card.getByRole("button", { name: "Posponer 1 min" }).click();
  await expect(card).toBeHidden();
  box.clock.advance(61_000);
  expect(ringDueAlarms(box)).toHaveLength(1);
  await expect(card.getByRole("button", { name: "Descartar" })).toBeVisible();
  await card.getByRole("button", { name: "Descartar" }).click();
  await expect(card).toBeHidden();
});

for (const design of ["classic", "v3"] as const) {
  test(`${design}: an outside request is approved alone while the bulk attends the other three`, async ({
    context,
    host,
  }) => {
    const api = seedPending(box, "p-ana", { source: "api", title: "Enviar reporte" });
    const ids = ["Pan", "Luz", "Cine"].map((title) => seedPending(box, "p-ana", { title }).id);
    const main = await openOrganiser(context, host, box, design, "Pendientes");
    const row = main.getByRole("listitem").filter({ hasText: "Enviar reporte" });
    await row.getByRole("button", { name: "Aprobar" }).click();
    await expect(row).toBeHidden();
    await main
      .getByRole("button", { name: design === "v3" ? "Atender los 3" : "Atender todos" })
      .click();
    await expect.poll(() => planner(box).resolved).toEqual([{ scope: "ids", ids }]);
    expect(box.requests("POST", `pendings/${api.id}/acted`)).toHaveLength(1);
  });
}

test("classic: a burst of briefing changes is saved once and shows again; a failed read saves nothing", async ({
  context,
  host,
}) => {
  const main = await openOrganiser(context, host, box, "classic", "Configuración");
  await main.getByRole("button", { name: /^Briefing/ }).click();
  await main.getByRole("switch", { name: "Clima" }).click();
  await main.getByRole("switch", { name: "Agenda" }).click();
  await main.getByRole("switch", { name: "Silenciar voz por la noche" }).click();
  await expect(main.getByText("Guardado")).toBeVisible();
  expect(box.requests("PUT", "briefing/settings")).toHaveLength(1);
  expect(planner(box).briefing.settings).toMatchObject({
    content: { weather: true, agenda: false, gmail: true },
    quiet_hours: { enabled: true },
  });
  await main.getByRole("button", { name: /^Tareas/ }).click();
  await main.getByRole("button", { name: /^Briefing/ }).click();
  await expect(main.getByRole("switch", { name: "Clima" })).toHaveAttribute("aria-checked", "true");

  planner(box).briefing.failLoad = true;
  await main.getByRole("button", { name: /^Tareas/ }).click();
  // Away from the briefing for real, so coming back reads it again.
  await expect(main.getByRole("heading", { name: "Gestión de Tareas" })).toBeVisible();
  await main.getByRole("button", { name: /^Briefing/ }).click();
  await expect(main.getByText("No pude cargar la configuración")).toBeVisible();
  await expect(main.getByRole("switch", { name: "Agenda" })).toBeDisabled();
  expect(box.requests("PUT", "briefing/settings")).toHaveLength(1);
});

test("classic: a task given to Ana is started and saved as a version", async ({
  context,
  host,
}) => {
  const task = seedTask(box, {
    assigned_to_id: "p-ana",
    boss_id: "p-luis",
    title: "Ordenar fotos",
  });
  const main = await openOrganiser(context, host, box, "classic", "Configuración");
  await main.getByRole("button", { name: /^Tareas/ }).click();
  await main.getByRole("button", { name: "Trabajando" }).click();
  await main.getByRole("button", { name: "Snapshot" }).click();
  await main.getByRole("alertdialog").getByLabel("Mensaje").fill("Avance inicial");
  await answerAsk(main, "Guardar versión");
  await expect(main.getByText("Avance inicial")).toBeVisible();
  expect(planner(box).snapshots.get(task.id)?.[0]).toMatch(/^\d{8}_\d{6}_Avance_inicial$/);
});
