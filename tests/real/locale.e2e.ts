// The pages speak Spanish whatever locale the program was started under: the web engine's own date
// fields and every date a page formats with its default locale follow the same language, so a
// date under LANG=C or an English locale still reads day/month/year on a 24-hour clock.
import { describe, expect, it } from "vitest";
import { startProgram, type Program } from "./driver";
import { DRIVER, useScene } from "./scene";

let program: Program | undefined;

const scene = useScene(() => program);

describe("dates in the pages", () => {
  it.each(["C", "en_US.UTF-8"])("are Spanish under LANG=%s", async (lang) => {
    program = await startProgram(DRIVER, {
      ...scene.profile.environment(),
      LANG: lang,
      LC_ALL: lang,
      LANGUAGE: "",
    });
    await program.waitFor("main", "return document.readyState === 'complete';", "the page loaded");
    const seen = await program.run<string[]>(
      "main",
      `const at = new Date(2026, 11, 17, 18, 30);
       return [navigator.language, at.toLocaleDateString(), at.toLocaleTimeString()];`,
    );
    expect(seen).toEqual(["es-ES", "17/12/2026", "18:30:00"]);
    await program.stop();
  });
});
