// Helpers for the walks through lists that draw only the rows near the screen.
import type { Locator, Page } from "@playwright/test";

/**
 * Focuses the first button of the last row `list` has drawn, presses Tab `presses` times, and
 * gives the set positions of that row and of the row the focus ended in.
 */
export async function tabPastDrawnRows(page: Page, list: Locator, presses: number) {
  const from = await list.evaluate((el) => {
    const last = [...el.querySelectorAll("[aria-posinset]")].at(-1);
    last?.querySelector<HTMLElement>("button, [role='switch']")?.focus();
    return Number(last?.getAttribute("aria-posinset"));
  });
  for (let i = 0; i < presses; i += 1) await page.keyboard.press("Tab");
  const to = await page.evaluate(() =>
    Number(document.activeElement?.closest("[aria-posinset]")?.getAttribute("aria-posinset")),
  );
  return { from, to };
}
