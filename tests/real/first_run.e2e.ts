// A box nobody has set up, in the real program's WebKitGTK: the main window opens on the first run,
// its greeting either plays through Web Audio or shows as captions without stalling, and the
// personal path, confirmed with Enter on the swipe, lands in the signed-in app with the birth
// certificate in local storage and the session in the Secret Service.
import { beforeAll, describe, expect, it } from "vitest";
import { freshScene, onboardingControls } from "../fakebox/routes/onboarding";
import { startProgram, type Program } from "./driver";
import { storedSession } from "./keyring";
import { DRIVER, HELPERS, click, eventually, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

beforeAll(() => {
  freshScene(scene.box);
});

const PASSWORD = "Marcador#2026";
const ritual = `document.querySelector('[aria-label="Primer arranque"]')`;
const phase = () => program.run<string | null>("main", `return ${ritual}?.dataset.phase ?? null;`);
const typing = (label: string, text: string) =>
  `type(document.querySelector('[aria-label=${JSON.stringify(label)}]'), ${JSON.stringify(text)});`;
const typeInto = (label: string, text: string) => `${HELPERS} ${typing(label, text)}`;

/** Taps each spoken line away until the step's form is there, as a user in a hurry does. */
async function reach(step: string): Promise<void> {
  const form = `document.querySelector('section[aria-label="Paso ${step}"]')`;
  await eventually(
    () =>
      program.run<boolean>("main", `if (${form}) return true; ${ritual}?.click(); return false;`),
    (shown) => shown,
    `the form of ${step}`,
  );
}

async function next(step: string): Promise<void> {
  await program.run("main", click(`section[aria-label="Paso ${step}"] button`, "Continuar"));
}

describe("the first run in the real program", () => {
  it("registers a personal box from the dark screen to the signed-in app", async () => {
    expect(scene.box.state.initialized).toBe(false);
    program = await startProgram(DRIVER, scene.profile.environment());
    await program.waitFor("main", `return !!${ritual};`, "the first run");
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("p", "Toca para comenzar");`,
      "the hint",
    );
    await program.run("main", `${ritual}.click();`);

    // Left alone, the greeting ends either way: played, or as captions when audio cannot play.
    await eventually(phase, (p) => p === "COVENANT", "the greeting's end", 60_000);
    expect(onboardingControls(scene.box).speech.length).toBeGreaterThan(0);

    await reach("USE_CASE");
    await program.run("main", click("button", "Uso personal"));
    await reach("OWNER");
    await program.run("main", typeInto("Tu nombre", "Marta"));
    await next("OWNER");
    await reach("GENDER");
    await program.run("main", click("button", "En femenino"));
    await reach("IDENTITY");
    await program.run("main", click('section[aria-label="Paso IDENTITY"] button', "Ahora no"));
    for (const step of ["VOICE", "THEME"]) {
      await reach(step);
      await next(step);
    }
    await reach("AGENT_NAME");
    await program.run("main", typeInto("Nombre del asistente", "Nova"));
    await next("AGENT_NAME");
    await reach("PERSONALITY");
    await next("PERSONALITY");
    await reach("PASSWORD");
    await program.run(
      "main",
      `${HELPERS} ${typing("Clave", PASSWORD)} ${typing("Repite la clave", PASSWORD)}`,
    );
    await next("PASSWORD");

    // Found and confirmed in one script: the bar can be drawn again between two of them.
    await eventually(
      () =>
        program.run<boolean>(
          "main",
          `const swipe = document.querySelector('[aria-label="Desliza para despertar"]');
          if (!swipe) { ${ritual}?.click(); return false; }
          swipe.focus();
          swipe.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
          return true;`,
        ),
      (confirmed) => confirmed,
      "the swipe",
      60_000,
    );
    await program.waitFor("main", `return !${ritual};`, "the app after the ritual", 45_000);

    expect(onboardingControls(scene.box).registrations).toHaveLength(1);
    const certificate = await program.run<string | null>(
      "main",
      `return window.localStorage.getItem("birth_certificate.v1");`,
    );
    expect(JSON.parse(String(certificate)).shortCode).toMatch(/^V1-[0-9A-F]{4}-\d{4}$/);
    const session = await eventually(storedSession, (s) => s !== null, "the stored session");
    expect(session).not.toContain(PASSWORD);
    const telemetry = await program.run<string>(
      "main",
      `return window.localStorage.getItem("onb_telemetry.v1") ?? "";`,
    );
    expect(telemetry).toContain("ritual_complete");
    expect(telemetry).not.toContain(PASSWORD);
    expect(await pageErrors(program)).toEqual([]);
  });
});
