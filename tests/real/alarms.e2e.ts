// A ringing alarm in the real program's main window: the box's `alarm_fired` shows the card, its
// snooze posts the offered minute and closes it, and the same alarm ringing again shows it again.
import { describe, expect, it } from "vitest";
import { alarmFired, seedAlarm } from "../fakebox/routes/organiser";
import { startProgram, type Program } from "./driver";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const cardShows = (text: string) =>
  `${HELPERS} const card = document.querySelector('[role="alertdialog"]');
   return !!card && !!byText('[role="alertdialog"] *', ${JSON.stringify(text)});`;
const cardGone = `return !document.querySelector('[role="alertdialog"]');`;

describe("a ringing alarm in the real program", () => {
  it("shows the card, snoozes a minute and shows the next ring of the same alarm", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInAna(program);
    await eventually(
      async () => scene.box.sockets().some((s) => s.open && s.profileId === "p-ana"),
      (open) => open,
      "Ana's notifications socket",
    );
    // The card's code loads with the organiser's, after sign-in; a ring that comes before it has
    // loaded is not drawn, so the walk first opens the organiser's Alarmas and waits for it.
    await program.run("main", `${HELPERS} byText("nav button", "Alarmas").click();`);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("h1", "Alarmas");`,
      "the Alarmas tab, with the organiser's code",
    );
    const alarm = seedAlarm(scene.box, "p-ana", { label: "Tomar agua", snooze_minutes: 1 });
    scene.box.notify(alarmFired(scene.box, alarm), "p-ana");
    await program.waitFor("main", cardShows("Posponer 1 min"), "the alarm card");
    await program.run(
      "main",
      `${HELPERS} byText('[role="alertdialog"] button', "Posponer 1 min").click();`,
    );
    await program.waitFor("main", cardGone, "the card closed");
    const snoozes = scene.box.requests("POST", `alarms/${alarm.id}/snooze`);
    expect(snoozes.map((r) => r.body)).toEqual([{ minutes: 1 }]);

    scene.box.clock.advance(60_000);
    scene.box.notify(alarmFired(scene.box, alarm), "p-ana");
    await program.waitFor("main", cardShows("Tomar agua"), "the alarm's second ring");
    await program.run(
      "main",
      `${HELPERS} byText('[role="alertdialog"] button', "Descartar").click();`,
    );
    await program.waitFor("main", cardGone, "the card closed again");
    expect(await pageErrors(program)).toEqual([]);
  });
});
