// Both chat pages hand the keyboard to the composer when they open, when another conversation or
// a new one comes on screen, when the window comes back and after a message is sent; a field the
// user typed into keeps it.
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { seedConversation } from "../../fakebox/routes/chat";
import { expect, test } from "../fixtures";
import { openClassicChat } from "./classicChat";
import { openV3Chat } from "./v3Chat";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

const DESIGNS = [
  {
    design: "classic",
    open: openClassicChat,
    newChat: (main: Page) =>
      main.locator("header").getByRole("button", { name: "Nuevo chat" }).click(),
    rename: async (main: Page) => {
      const entry = main.locator("li", { has: main.getByRole("button", { name: /^Sembrada/ }) });
      await entry.hover();
      await entry.getByRole("button", { name: "Renombrar Sembrada" }).click();
    },
  },
  {
    design: "v3",
    open: openV3Chat,
    newChat: (main: Page) => main.getByRole("button", { name: "Nueva conversación" }).click(),
    rename: async (main: Page) => {
      const entry = main.locator("li", { has: main.getByRole("button", { name: /^Sembrada/ }) });
      await entry.getByRole("button", { name: "Opciones de la conversación" }).click();
      await entry.getByRole("menuitem", { name: "Renombrar" }).click();
    },
  },
] as const;

for (const { design, open, newChat, rename } of DESIGNS) {
  test(`${design}: the composer holds the keyboard as the chat opens, changes conversation and sends`, async ({
    context,
    host,
  }) => {
    seedConversation(box, 4, { title: "Sembrada" });
    const main = await open(context, host, box);
    const composer = main.getByRole("textbox", { name: "Mensaje" });
    await expect(composer).toBeFocused();
    await main.keyboard.type("sin hacer clic");
    await expect(composer).toHaveValue("sin hacer clic");

    await main.getByRole("button", { name: /^Sembrada/ }).click();
    await expect(main.getByTestId("messages").locator(":scope > li")).toHaveCount(4);
    await expect(composer).toBeFocused();

    await composer.fill("Hola");
    await main.getByRole("button", { name: "Enviar" }).click();
    await expect(main.getByTestId("messages").locator(":scope > li")).toHaveCount(6);
    await expect(composer).toBeFocused();

    await newChat(main);
    await expect(main.getByTestId("messages")).toHaveCount(0);
    await expect(composer).toBeFocused();

    // The window comes back on the chat after the focus went elsewhere.
    await main.getByRole("button", { name: /^Sembrada/ }).focus();
    await main.evaluate(() => window.dispatchEvent(new Event("focus")));
    await expect(composer).toBeFocused();
  });

  test(`${design}: a field the user went into keeps the keyboard`, async ({ context, host }) => {
    seedConversation(box, 4, { title: "Sembrada" });
    const main = await open(context, host, box);
    await rename(main);
    const field = main.getByRole("textbox", { name: "Nuevo nombre" });
    await expect(field).toBeFocused();
    await main.evaluate(() => window.dispatchEvent(new Event("focus")));
    await main.keyboard.type(" bis");
    await expect(field).toBeFocused();
    await expect(field).toHaveValue("Sembrada bis");
  });
}
