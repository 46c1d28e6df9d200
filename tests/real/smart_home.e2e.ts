// "Mi Hogar" in the real program's WebKitGTK: the IoT socket opened from the app's own origin and
// shown "Live", a change the box pushes seen on its card, a dropped socket shown "Offline" and
// reopened 3 s later, and no socket left open once the page is left.
import { describe, expect, it } from "vitest";
import { startProgram, type Program } from "./driver";
import { signInAna } from "./page";
import { DRIVER, click, eventually, pageErrors, shows, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const openSockets = () => scene.box.iotSockets().filter((s) => s.open);

describe("Mi Hogar in the real program", () => {
  it("keeps its IoT socket live, follows the box's changes and leaves no socket behind", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInAna(program);
    await program.run("main", click("button", "Mi Hogar"));
    await program.waitFor("main", shows("h1", "Mi Hogar"), "the smart-home panel");
    await program.waitFor("main", shows("span", "Live"), "the live badge");
    const [first] = scene.box.iotSockets();
    expect(first?.kind).toBe("iot");
    const appOrigin = await program.run<string>("main", "return window.location.origin;");
    expect(first?.origin).toBe(appOrigin);
    expect(scene.box.printedLog()).not.toMatch(/iot\/ws\?token=(?!%5Bredacted%5D)/);

    scene.box.pushIot({
      type: "device_update",
      device: { device_id: "luz-cuarto", state: "on", brightness: 35 },
    });
    await program.waitFor(
      "main",
      `return [...document.querySelectorAll('article[aria-label="Lámpara del cuarto"] span')].some((s) => s.textContent === "35%");`,
      "the pushed brightness on its card",
    );

    first?.drop();
    await program.waitFor("main", shows("span", "Offline"), "the offline badge");
    const droppedAt = Date.now();
    await eventually(
      async () => scene.box.iotSockets().length,
      (n) => n === 2,
      "the reopened socket",
      10_000,
    );
    expect(Date.now() - droppedAt).toBeGreaterThanOrEqual(2_500);
    await program.waitFor("main", shows("span", "Live"), "the live badge again");

    await program.run("main", click("button", "Integraciones"));
    await program.waitFor("main", shows("h2", "Estado de Integraciones"), "the integrations page");
    await eventually(
      async () => openSockets().length,
      (n) => n === 0,
      "no IoT socket open",
    );
    await new Promise((resolve) => setTimeout(resolve, 3_500));
    expect(scene.box.iotSockets()).toHaveLength(2);
    expect(await pageErrors(program)).toEqual([]);
  });
});
