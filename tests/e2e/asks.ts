import { expect, type Locator, type Page } from "@playwright/test";

/** What the question on screen says: its title and the text under it, one space apart. */
export async function askSaid(card: Locator): Promise<string> {
  return (await card.locator("h2, p").allTextContents()).join(" ");
}

/** Answers the program's question with the button named and gives back what it said. */
export async function answerAsk(page: Page, button: string): Promise<string> {
  const card = page.getByRole("alertdialog");
  await expect(card).toBeVisible();
  const said = await askSaid(card);
  await card.getByRole("button", { name: button, exact: true }).click();
  await expect(card).toBeHidden();
  return said;
}

/** For a walk that says yes to every question the page asks: its last button goes ahead. */
export async function acceptAsks(page: Page): Promise<void> {
  await page.addLocatorHandler(page.getByRole("alertdialog"), async (card) => {
    await card.getByRole("button").last().click();
  });
}
