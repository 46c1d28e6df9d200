// Both chat pages hand the keyboard to the composer when they open, when another conversation or
// a new one comes on screen, when the window comes back and after a message is sent; it keeps the
// keyboard while an answer streams, so the next message can be written meanwhile; a field the user
// typed into keeps it.
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { chatLine, seedConversation } from "../../fakebox/routes/chat";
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

  test(`${design}: the next message is written while an answer streams, and sent once it ends`, async ({
    context,
    host,
  }) => {
    const main = await open(context, host, box);
    const composer = main.getByRole("textbox", { name: "Mensaje" });
    await expect(composer).toBeFocused();
    box.script("POST", "chat/stream", {
      chunks: [
        { type: "thinking", content: "Lo pienso." },
        { type: "text", content: "Una " },
        { type: "text", content: "respuesta lenta." },
      ].map(chatLine),
      chunkDelayMs: 700,
    });
    await main.keyboard.type("Primera");
    await main.keyboard.press("Enter");
    await expect(main.getByRole("button", { name: "Detener respuesta" })).toBeVisible();
    await expect(composer).toBeFocused();
    await main.keyboard.type("Segunda");
    // Enter while the answer runs sends nothing and keeps what was written.
    await main.keyboard.press("Enter");
    await expect(composer).toHaveValue("Segunda");
    await expect(main.getByText("respuesta lenta.")).toBeVisible();
    await expect(main.getByRole("button", { name: "Enviar" })).toBeVisible();
    await expect(composer).toBeFocused();
    await expect(composer).toHaveValue("Segunda");
    await main.keyboard.press("Enter");
    await expect(composer).toHaveValue("");
    await expect.poll(() => box.requests("POST", "chat/stream").length).toBe(2);
    expect(box.requests("POST", "chat/stream")[1].body).toMatchObject({ message: "Segunda" });
  });

  test(`${design}: an answer stopped with the mouse gives the keyboard back to the message box`, async ({
    context,
    host,
  }) => {
    const main = await open(context, host, box);
    const composer = main.getByRole("textbox", { name: "Mensaje" });
    box.script("POST", "chat/stream", {
      chunks: [
        { type: "text", content: "Una " },
        { type: "text", content: "respuesta " },
        { type: "text", content: "que no acaba." },
      ].map(chatLine),
      chunkDelayMs: 2_000,
    });
    await composer.fill("Cuéntame algo");
    await composer.press("Enter");
    await main.getByRole("button", { name: "Detener respuesta" }).click();
    await expect(main.getByRole("button", { name: "Enviar" })).toBeVisible();
    await expect(composer).toBeFocused();
    await main.keyboard.type("otra cosa");
    await expect(composer).toHaveValue("otra cosa");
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
