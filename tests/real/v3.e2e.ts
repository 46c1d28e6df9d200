// The v3 design in the real program, from a profile of its own: the design is chosen the way the
// product reads it, by "ui_v3" = "1" in the main page's local storage, before the first sign-in.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { FakeBox } from "../fakebox/server";
import { startProgram, type Program } from "./driver";
import { typeWhereTheKeyboardIs } from "./page";
import {
  DRIVER,
  HELPERS,
  WINDOWS,
  closeScene,
  openScene,
  pageErrors,
  watchStreamedAnswer,
  type Profile,
} from "./scene";

let box: FakeBox;
let profile: Profile;
let program: Program;

beforeAll(async () => {
  ({ box, profile } = await openScene());
});

afterAll(() => closeScene({ box, profile }, program));

describe("the real program in the v3 design", () => {
  it("shows the v3 kiosk once the main page stores the design and loads again", async () => {
    program = await startProgram(DRIVER, profile.environment());
    for (const label of WINDOWS)
      await program.waitFor(label, "return document.readyState === 'complete';", "the page loaded");
    await program.waitFor(
      "main",
      `return !!document.querySelector('[aria-label="ClassicKioskPage"]');`,
      "the classic kiosk of a new profile",
    );
    // The reload waits for the answer to go out, so the script's own call is not cut.
    await program.run(
      "main",
      `localStorage.setItem("ui_v3", "1"); setTimeout(() => location.reload());`,
    );
    await program.waitFor(
      "main",
      `${HELPERS} return !!document.querySelector('[aria-label="V3KioskPage"]') && !!byText("button", "Iniciar sesión");`,
      "the v3 kiosk",
    );
    expect(await pageErrors(program)).toEqual([]);
  });

  it("signs Ana in with her password in the v3 login and shows the v3 chat", async () => {
    await program.run("main", `${HELPERS} byText("button", "Iniciar sesión").click();`);
    await program.waitFor("main", `${HELPERS} return !!byText("h1, h2", "¿Quién eres?");`, "who");
    await program.waitFor("main", `${HELPERS} return !!byText("button", "Ana");`, "the profiles");
    await program.run("main", `${HELPERS} byText("button", "Ana").click();`);
    const clave = `document.querySelector("#v3-login-clave")`;
    await program.waitFor("main", `return !!${clave};`, "the v3 password");
    await program.run("main", `${HELPERS} type(${clave}, "admin123");`);
    await program.waitFor(
      "main",
      `${HELPERS} const b = byText('button[type="submit"]', "Entrar"); return !!b && !b.disabled;`,
      "Entrar",
    );
    await program.run("main", `${HELPERS} byText('button[type="submit"]', "Entrar").click();`);
    const assistant = `byText('[aria-label="Navegación"] button', "Asistente")`;
    await program.waitFor("main", `${HELPERS} return !!${assistant};`, "the v3 shell");
    await program.run("main", `${HELPERS} ${assistant}.click();`);
    await program.waitFor(
      "main",
      `return !!document.querySelector('[aria-label="Chat"] textarea[aria-label="Mensaje"]');`,
      "the v3 chat's input",
    );
    // The chat opened with its composer ready: typing needs no click first.
    expect(await typeWhereTheKeyboardIs(program, "Hola")).toBe("Hola");
    expect(box.requests("POST", "auth/login/admin")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("streams the answer to a chat message word by word until it ends", async () => {
    const { full, seen } = await watchStreamedAnswer(program, box, "¿Qué tal el día?");
    expect(seen.at(-1)).toContain(full);
    expect(
      seen.some((text) => text.includes("Una") && !text.includes(full)),
      `partial answers seen: ${JSON.stringify(seen)}`,
    ).toBe(true);
    expect(box.requests("POST", "chat/stream")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });
});
