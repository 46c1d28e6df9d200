// The characters beyond latin that the pages show (emoji, symbols, the CJK names of languages) are
// drawn by fonts the program ships, not by whatever the desktop happens to have: the page's own
// family loads one of ours for each, and an emoji comes out in colour.
import { beforeAll, describe, expect, it } from "vitest";
import { startProgram, type Program } from "./driver";
import { DRIVER, HELPERS, pageErrors, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

beforeAll(async () => {
  program = await startProgram(DRIVER, scene.profile.environment());
  // The kiosk drawn: the app's own style sheets, and with them its font faces, are in.
  await program.waitFor(
    "main",
    `${HELPERS} return !!byText("button", "Iniciar sesión");`,
    "the kiosk's sign-in",
  );
});

interface Drawn {
  faces: number;
  inked: number;
  coloured: number;
}

describe("glyphs beyond latin", () => {
  it.each([
    ["an emoji of the smart home's devices", "💡", true],
    ["the first run's sound switch", "🔊", true],
    ["a close mark", "✕", false],
    ["a language's own name", "中文", false],
  ])("%s (%s) comes from a shipped font", async (_, text, colour) => {
    // Our faces name each character they carry; the latin face behind them claims every one.
    const drawn = await program.run<Drawn>(
      "main",
      `const font = '48px "Hanken Grotesk"';
      const code = "U+" + ${JSON.stringify(text)}.codePointAt(0).toString(16).toUpperCase();
      const faces = (await document.fonts.load(font, ${JSON.stringify(text)})).filter((face) =>
        face.unicodeRange.toUpperCase().split(/,\\s*/).includes(code),
      );
      const canvas = document.createElement("canvas");
      canvas.width = 160;
      canvas.height = 80;
      const ctx = canvas.getContext("2d");
      ctx.font = font;
      ctx.textBaseline = "top";
      ctx.fillStyle = "#000";
      ctx.fillText(${JSON.stringify(text)}, 8, 8);
      const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      let inked = 0;
      let coloured = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        if (pixels[i + 3] === 0) continue;
        inked += 1;
        const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
        if (Math.max(r, g, b) - Math.min(r, g, b) > 60) coloured += 1;
      }
      return { faces: faces.length, inked, coloured };`,
    );
    expect(drawn.faces).toBeGreaterThan(0);
    expect(drawn.inked).toBeGreaterThan(50);
    if (colour) expect(drawn.coloured).toBeGreaterThan(50);
  });

  it("leaves no page error", async () => {
    expect(await pageErrors(program)).toEqual([]);
  });
});
