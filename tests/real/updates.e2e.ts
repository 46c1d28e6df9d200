// The box's update followed in the real program: with an update under way, Ana's classic
// "Actualizaciones" reads the box's updater over plain HTTP from the app's own origin, keeps the
// plain progress screen while the updater and the API are both down during the swap, and ends on
// the banner of the new version.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { updateControls, type FakeUpdater } from "../fakebox/routes/boxUpdates";
import { startSuiteUpdater } from "./box";
import { startProgram, type Program } from "./driver";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;
let updater: FakeUpdater;

const scene = useScene(() => program);

beforeAll(async () => {
  updater = await startSuiteUpdater(scene.box);
});

afterAll(async () => {
  await updater?.stop();
});

const shows = (text: string) =>
  program.waitFor(
    "main",
    `${HELPERS} return !!byText("*", ${JSON.stringify(text)});`,
    text,
    30_000,
  );

async function click(text: string): Promise<void> {
  await program.waitFor(
    "main",
    `${HELPERS} return !!byText("button", ${JSON.stringify(text)});`,
    text,
  );
  await program.run("main", `${HELPERS} byText("button", ${JSON.stringify(text)}).click();`);
}

describe("a box update in the real program", () => {
  it("follows the install through the API's outage to the new version's banner", async () => {
    const area = updateControls(scene.box);
    area.run = { phase: "sync", target: "2.5.0", from: area.currentVersion };
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInAna(program);
    await click("Configuración");
    await click("Actualizaciones");
    await shows("Preparando los archivos — paso 2 de 6");
    expect(updater.reads).toBeGreaterThan(0);

    // The services swap: the API answers 503 and the updater is silent too.
    area.advance();
    area.advance();
    area.advance();
    expect(area.run.phase).toBe("swap");
    area.updaterDown = true;
    await shows("Actualizando tu IA — esta pantalla se irá sola al terminar");
    const statusReads = scene.box.requests("GET", "system/update/status").length;
    await eventually(
      async () => scene.box.requests("GET", "system/update/status").length,
      (n) => n > statusReads,
      "another status read while both are down",
    );

    area.updaterDown = false;
    area.advance();
    await shows("Verificando que todo esté bien — paso 6 de 6");
    area.advance();
    await shows("Listo — ya estás en la versión 2.5.0.");
    expect(updater.sawCredentials).toBe(false);
    expect(await pageErrors(program)).toEqual([]);
  });
});
