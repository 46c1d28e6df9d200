// Pairing in the real program, in the v3 design, from a new profile whose box is switched off: the
// demo code is claimed at the fake pairing service, the real host cannot bring up a mesh (there is
// no NetBird here), and the box is reached over the home network once it is switched on, without a
// second claim.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DEMO_CODE, demoClaimAnswer, type FakePairingService } from "../fakebox/pairing";
import { startSuitePairing } from "./box";
import { startProgram, type Program } from "./driver";
import { DRIVER, HELPERS, WINDOWS, eventually, pageErrors, useScene } from "./scene";

let program: Program;
let pairing: FakePairingService;

const scene = useScene(() => program);

beforeAll(async () => {
  pairing = await startSuitePairing();
  pairing.codes.set(DEMO_CODE, demoClaimAnswer(scene.box.url));
  scene.box.setOffline(true);
});

afterAll(async () => {
  await pairing?.stop();
});

const heading = (text: string) => `${HELPERS} return !!byText("h1", ${JSON.stringify(text)});`;
const FIELD = `document.querySelector('input[aria-label="Código de vinculación: ocho letras o números después de VLM1"]')`;

describe("pairing in the real program", () => {
  it("asks a new profile of the v3 design for its box while the box is off", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    for (const label of WINDOWS)
      await program.waitFor(label, "return document.readyState === 'complete';", "the page loaded");
    await program.waitFor("main", heading("Conecta tu Velmora"), "the classic connection screen");
    await program.run(
      "main",
      `localStorage.setItem("ui_v3", "1"); setTimeout(() => location.reload());`,
    );
    await program.waitFor("main", heading("Conecta tu caja."), "the v3 connection screen");
    expect(await pageErrors(program)).toEqual([]);
  });

  it("claims the demo code, says the mesh did not come up, then that the box does not answer", async () => {
    await program.waitFor("main", `return !!${FIELD};`, "the code field");
    // Every heading the screen shows from here is kept, the short ones between two steps too.
    await program.run(
      "main",
      `${HELPERS}
      window.__pairingSeen = [];
      const look = () => {
        const h = document.querySelector("h1");
        const text = h ? h.textContent.trim() : "";
        if (text && window.__pairingSeen[window.__pairingSeen.length - 1] !== text) window.__pairingSeen.push(text);
      };
      new MutationObserver(look).observe(document.body, { subtree: true, childList: true, characterData: true });
      type(${FIELD}, "demo-2024");`,
    );
    await program.waitFor(
      "main",
      `${HELPERS} const b = byText("button", "Vincular"); return !!b && !b.disabled;`,
      "Vincular with eight characters",
    );
    await program.run("main", `${HELPERS} byText("button", "Vincular").click();`);
    await program.waitFor(
      "main",
      heading("Tu caja no contesta."),
      "the box that does not answer",
      60_000,
    );
    const seen = await program.run<string[]>("main", "return window.__pairingSeen;");
    expect(seen).toContain("Revisando tu código…");
    expect(seen).toContain("Probando tu red de casa…");
    expect(pairing.claims.map((c) => [c.pairing_code, c.device_name])).toEqual([
      [DEMO_CODE, "velmora-desktop"],
    ]);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("reaches the box over the home network once it is on, without a second claim", async () => {
    scene.box.setOffline(false);
    await program.run("main", `${HELPERS} byText("button", "Reintentar").click();`);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("span", "Vía tu red de casa");`,
      "linked over the home network",
      60_000,
    );
    expect(pairing.claims).toHaveLength(1);
    const storage = await eventually(
      () =>
        program.run<{ lan: string | null; all: string }>(
          "main",
          `return { lan: localStorage.getItem("_lan_base"),
            all: JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }) };`,
        ),
      (value) => value.lan !== null,
      "the stored home address",
    );
    expect(storage.lan).toBe(scene.box.url);
    const { setup_key: setupKey } = demoClaimAnswer(scene.box.url);
    expect(storage.all).not.toContain(String(setupKey));
    expect(await pageErrors(program)).toEqual([]);
  });
});
