import { expect, test } from "../fixtures";

test("the shipped style sheet carries both designs' tokens and the bundled fonts", async ({
  host,
}) => {
  const main = await host.openWindow("main", "/index.html");
  const tokens = await main.evaluate(() => {
    const read = (el: Element, name: string) => getComputedStyle(el).getPropertyValue(name).trim();
    const root = document.documentElement;
    const light = read(root, "--vel-bg");
    root.classList.add("dark");
    const dark = read(root, "--vel-bg");
    const v3 = document.createElement("div");
    v3.className = "v3";
    document.body.append(v3);
    const oscuro = read(v3, "--tx1");
    v3.dataset.tema = "claro";
    const claro = read(v3, "--tx1");
    return { light, dark, oscuro, claro, o4: read(v3, "--o4") };
  });
  expect(tokens).toEqual({
    light: "#f0f2f5",
    dark: "#000000",
    oscuro: "#f2f0ea",
    claro: "#16181f",
    o4: "#39b4ff",
  });

  const fonts = await main.evaluate(async () => {
    const families = [
      "Bricolage Grotesque",
      "Hanken Grotesk",
      "Geist Mono",
      "JetBrains Mono",
      "Plus Jakarta Sans",
    ];
    const loaded = await Promise.all(families.map((f) => document.fonts.load(`16px "${f}"`)));
    return loaded.map((faces) => faces.length);
  });
  expect(fonts).toEqual([1, 1, 1, 1, 1]);
});
