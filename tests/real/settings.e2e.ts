// Account and security settings in the real program: Ana turns two-factor sign-in on with a code
// of the box's secret, then deletes her account; the program forgets her on this computer (the
// Secret Service and main's storages) and keeps only where the box is.
import { describe, expect, it } from "vitest";
import { settingsControls } from "../fakebox/routes/settings";
import { startProgram, type Program } from "./driver";
import { storedItems } from "./keyring";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const CODE_INPUT = `document.querySelector('input[autocomplete="one-time-code"]')`;
const STORAGES = `return {
  local: Object.keys(window.localStorage).sort(),
  session: Object.keys(window.sessionStorage).sort(),
  identity: window.localStorage.getItem("desktop_identity_v1"),
  kioskToken: window.sessionStorage.getItem("_kt"),
};`;

async function click(text: string): Promise<void> {
  await program.waitFor(
    "main",
    `${HELPERS} return !!byText("button", ${JSON.stringify(text)});`,
    text,
  );
  await program.run("main", `${HELPERS} byText("button", ${JSON.stringify(text)}).click();`);
}

describe("the account's security in the real program", () => {
  it("turns two-factor sign-in on in the classic security settings with the app's code", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInAna(program);
    await click("Configuración");
    await click("Seguridad");
    await click("Activar 2FA");
    await program.waitFor("main", `return !!${CODE_INPUT};`, "the code field");
    const code = settingsControls(scene.box).currentCode("p-ana");
    await program.run("main", `${HELPERS} type(${CODE_INPUT}, ${JSON.stringify(code)});`);
    await click("Verificar");
    await program.waitFor("main", `${HELPERS} return !!byText("span", "ACTIVO");`, "ACTIVO");
    expect(scene.box.state.profiles.find((p) => p.id === "p-ana")?.twoFactor).toBe(true);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("deletes the account with the password and a fresh code, and forgets it on this computer", async () => {
    const before = await program.run<{
      local: string[];
      identity: string | null;
      kioskToken: string | null;
    }>("main", STORAGES);
    expect(before.local).toContain("desktop_identity_v1");
    expect(await storedItems()).toHaveLength(1);

    await click("Perfiles");
    await click("Borrar mi cuenta");
    const dialog = `document.querySelector('[role="alertdialog"]')`;
    // The code field comes once the dialog has read that two-factor sign-in is on.
    await program.waitFor(
      "main",
      `return ${dialog}?.querySelectorAll('input').length === 3;`,
      "the dialog with its code field",
    );
    const code = settingsControls(scene.box).currentCode("p-ana");
    await program.run(
      "main",
      `${HELPERS}
      const [name, password, totp] = ${dialog}.querySelectorAll("input");
      type(name, "ana");
      type(password, "admin123");
      type(totp, ${JSON.stringify(code)});`,
    );
    await program.waitFor(
      "main",
      `${HELPERS} const b = byText("button", "Borrar permanentemente"); return !!b && !b.disabled;`,
      "the enabled confirmation",
    );
    await program.run("main", `${HELPERS} byText("button", "Borrar permanentemente").click();`);

    await eventually(
      async () => settingsControls(scene.box).deletedAccounts,
      (deleted) => deleted.includes("p-ana"),
      "the box deleting Ana's account",
    );
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Iniciar sesión");`,
      "the kiosk again",
    );
    expect(await storedItems()).toEqual([]);
    const after = await program.run<{
      local: string[];
      session: string[];
      identity: string | null;
      kioskToken: string | null;
    }>("main", STORAGES);
    // The kiosk that follows may at once give this desktop a new identity and open a kiosk
    // session of its own; the old ones are gone.
    const kept = ["_mesh_base", "_lan_base", "desktop_identity_v1"];
    expect(after.local.filter((key) => !kept.includes(key))).toEqual([]);
    expect(after.identity).not.toBe(before.identity);
    expect(after.session.filter((key) => !["_kt", "_kt_exp", "_kt_id"].includes(key))).toEqual([]);
    if (after.kioskToken !== null) expect(after.kioskToken).not.toBe(before.kioskToken);
    expect(await pageErrors(program)).toEqual([]);
  });
});
