// The calendar and "Mis cosas" in the real program's WebKitGTK, in Mexico City's time zone, where
// a late evening is already tomorrow in UTC.
import { describe, expect, it } from "vitest";
import { organiser, seedItem } from "../fakebox/routes/organiser";
import { startProgram, type Program } from "./driver";
import { signInAna } from "./page";
import { DRIVER, HELPERS, click, eventually, pageErrors, shows, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

describe("the organiser in the real program", () => {
  it("keeps an event at 23:30 on its own local day", async () => {
    program = await startProgram(DRIVER, {
      ...scene.profile.environment(),
      TZ: "America/Mexico_City",
    });
    await signInAna(program);
    expect(
      await program.run<string>("main", "return Intl.DateTimeFormat().resolvedOptions().timeZone;"),
    ).toBe("America/Mexico_City");
    await program.run("main", click("button", "Calendario"));
    const add = `document.querySelector('button[aria-label="Nuevo evento"]')`;
    await program.waitFor("main", `return !!${add};`, "the calendar");
    await program.run("main", `${add}.click();`);
    const title = `document.querySelector('input[placeholder="ej. Tomar medicina, Reunión..."]')`;
    await program.waitFor("main", `return !!${title};`, "the new event's dialog");
    await program.run(
      "main",
      `${HELPERS} type(${title}, "Llamar a mamá");
       type(document.querySelector('[role="dialog"] input[type="time"]'), "23:30");`,
    );
    await program.run("main", click("button", "Guardar"));
    await eventually(
      async () => scene.box.requests("POST", "events/").length,
      (n) => n === 1,
      "the event's POST",
    );
    const today = await program.run<string>(
      "main",
      `const d = new Date(); return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, "0"), String(d.getDate()).padStart(2, "0")].join("-");`,
    );
    expect(scene.box.requests("POST", "events/")[0].body).toMatchObject({
      time: "23:30",
      date: today,
    });
    await program.waitFor(
      "main",
      `return (document.querySelector('section[aria-label="Día elegido"]')?.textContent ?? "").includes("Llamar a mamá");`,
      "the event on its day",
    );
    const [stored] = organiser(scene.box).events.get("p-ana") ?? [];
    const dayCell = `document.querySelector('[data-day="${String(stored.date)}"]')`;
    expect(
      await program.run<boolean>(
        "main",
        `return ${dayCell}?.getAttribute("aria-selected") === "true";`,
      ),
    ).toBe(true);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("shows a note the box announces without a reload, and Deshacer removes one just made", async () => {
    await program.run("main", click("button", "Mis cosas"));
    await program.waitFor("main", shows('[role="tab"]', "Notas"), "the items' tabs");
    await program.run("main", click('[role="tab"]', "Notas"));
    await program.waitFor("main", shows("p", "No tienes notas todavía"), "the empty notes");
    const note = seedItem(scene.box, "p-ana", { kind: "note", title: "Nota de la caja" });
    scene.box.notify({ type: "item_changed", op: "item_created", item: { id: note.id } }, "p-ana");
    await program.waitFor("main", shows("span", "Nota de la caja"), "the announced note");

    await program.run("main", click("button", "Nuevo"));
    const field = `document.querySelector('[role="dialog"] input')`;
    await program.waitFor("main", `return !!${field};`, "the creation dialog");
    await program.run("main", `${HELPERS} type(${field}, "Comprar flores");`);
    await program.run("main", click("button", "Crear"));
    await program.waitFor("main", shows("span", "Comprar flores"), "the new note");
    await program.run("main", click("button", "Deshacer"));
    await program.waitFor(
      "main",
      `${HELPERS} return !byText("span", "Comprar flores") && !!byText("span", "Nota de la caja");`,
      "the note undone",
    );
    expect(scene.box.requests("POST", "items/undo")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });
});
