// What one keystroke in the classic program chooser costs with 2,000 programs from the host:
// measured in the page from the input event to the next frame, and printed, never asserted.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { expect, test } from "../fixtures";
import { openClassicSignedIn } from "./classicDesktop";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

const PROGRAMS = 2000;
const TYPED = "app 1999";

test("the program search with 2,000 programs: time per keystroke", async ({ context, host }) => {
  host.reply(
    "desktop_list_apps",
    Array.from({ length: PROGRAMS }, (_, i) => ({
      name: `App ${i} de prueba`,
      path: `C:\\Menu\\App ${i}.lnk`,
    })),
  );
  const main = await openClassicSignedIn(context, host, box, {
    desktop_allowlist_v1: JSON.stringify({ strictApps: true }),
  });
  await main.getByRole("button", { name: "Ajustes" }).click();
  const settings = main.getByRole("dialog", { name: "Ajustes" });
  await expect(settings.getByRole("switch", { name: /^App \d+ de prueba$/ })).toHaveCount(200);

  const { out: times, idle } = await main.evaluate(async (typed) => {
    const field = document.querySelector<HTMLInputElement>('input[aria-label="Buscar app…"]');
    if (!field) throw new Error("no search field");
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
    const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const out: { rendered: number; shown: number }[] = [];
    const steps = [...typed].map((_, i) => typed.slice(0, i + 1));
    for (const text of [...steps, ...steps.reverse().slice(1), ""]) {
      const start = performance.now();
      setValue?.call(field, text);
      field.dispatchEvent(new Event("input", { bubbles: true }));
      // React renders the list inside the input event; the frame after it shows the result.
      const rendered = performance.now() - start;
      await frame();
      out.push({ rendered, shown: performance.now() - start });
    }
    // The same wait with no keystroke: what the page's frame costs without the search.
    const idle: number[] = [];
    for (let i = 0; i < out.length; i += 1) {
      const start = performance.now();
      await frame();
      idle.push(performance.now() - start);
    }
    return { out, idle };
  }, TYPED);
  await expect(settings.getByRole("switch", { name: /^App \d+ de prueba$/ })).toHaveCount(200);

  const median = (values: number[]) =>
    [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)].toFixed(1);
  const longest = (values: number[]) => Math.max(...values).toFixed(1);
  const rendered = times.map((t) => t.rendered);
  const shown = times.map((t) => t.shown);
  console.log(
    `program search, ${PROGRAMS} programs, ${times.length} keystrokes: rendered in ` +
      `median ${median(rendered)} ms (longest ${longest(rendered)}), on screen in ` +
      `median ${median(shown)} ms (longest ${longest(shown)}); a frame without a keystroke: ` +
      `median ${median(idle)} ms`,
  );
});
