// A signed-in window left alone: with nothing changing on screen, neither design draws anything
// again. React's commits are counted through the hook its developer tools would attach to.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import { storeSignedIn } from "../chat/v3Chat";
import { APP_PAGE, expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  voiceControls(box).rem.status = 404;
});

test.afterEach(async () => {
  await box.stop();
});

type Counted = Window & { velmoraCommits: number };

for (const { design, stored } of [
  { design: "classic", stored: {} },
  { design: "v3", stored: { ui_v3: "1" } },
]) {
  test(`an idle signed-in ${design} window commits nothing for 5 s`, async ({ context, host }) => {
    await context.addInitScript(() => {
      const counted = window as unknown as Counted;
      counted.velmoraCommits = 0;
      Object.defineProperty(window, "__REACT_DEVTOOLS_GLOBAL_HOOK__", {
        value: {
          supportsFiber: true,
          renderers: new Map(),
          inject: () => 1,
          onCommitFiberRoot: () => void (counted.velmoraCommits += 1),
          onCommitFiberUnmount: () => undefined,
          onPostCommitFiberRoot: () => undefined,
        },
      });
    });
    await storeSignedIn(context, box, stored);
    const main = await host.openWindow("main", APP_PAGE);
    const nav = main.getByRole("navigation", { name: "Navegación" });
    await nav.getByRole("button", { name: "Calendario" }).click();
    await expect(main.getByRole("main")).not.toBeEmpty();
    // The page's first answers and its opening frames come in first.
    await expect
      .poll(
        async () => {
          const before = await main.evaluate(() => (window as unknown as Counted).velmoraCommits);
          await main.waitForTimeout(1_000);
          return (
            (await main.evaluate(() => (window as unknown as Counted).velmoraCommits)) - before
          );
        },
        { timeout: 15_000 },
      )
      .toBeLessThan(2);
    const start = await main.evaluate(() => (window as unknown as Counted).velmoraCommits);
    await main.waitForTimeout(5_000);
    const end = await main.evaluate(() => (window as unknown as Counted).velmoraCommits);
    expect(end - start).toBe(0);
  });
}
