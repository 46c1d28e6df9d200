// The classic chat tab in Chromium, inside the whole program against the fake box: an answer with
// its reasoning, a created document opened and saved in the studio, an item undone, and an older
// page that leaves the message the reader looks at where it was, and a long table drawn whole.
import { startFakeBox, type FakeBox } from "../../fakebox";
import { chatLine, seedConversation } from "../../fakebox/routes/chat";
import { expect, test } from "../fixtures";
import { openClassicChat } from "./classicChat";

const DOCUMENT_ANSWER_MS = 20_000;

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

test("an answer streams with its reasoning, a created document opens and saves, a note is undone", async ({
  context,
  host,
}) => {
  const main = await openClassicChat(context, host, box);
  const input = main.getByRole("textbox", { name: "Mensaje" });
  box.script("POST", "chat/stream", {
    chunks: [
      { type: "thinking", content: "Pienso en **tu** lista." },
      { type: "text", content: "Tu lista:\n\n- café\n- pan" },
    ].map(chatLine),
    // Long enough apart that the running reasoning is seen on a loaded machine too.
    chunkDelayMs: 1_000,
  });
  await input.fill("¿Qué hay en mi lista?");
  await input.press("Enter");
  await expect(input).toHaveValue("");
  await expect(main.getByText("Pensando", { exact: true })).toBeVisible();
  const answer = main.getByTestId("messages").locator("li").nth(1);
  await expect(answer.getByRole("listitem")).toHaveText(["café", "pan"]);
  await expect(answer.getByText("Razonamiento")).toBeVisible();

  await input.fill("escribe un documento sobre el viaje");
  await input.press("Enter");
  // The demo's document answer is a long one; the studio opens once it has come.
  await expect(main.getByRole("button", { name: "Cerrar Document Studio" })).toBeVisible({
    timeout: DOCUMENT_ANSWER_MS,
  });
  await main.getByRole("button", { name: "Editar" }).click();
  const editor = main.getByRole("textbox", { name: "Editor del documento" });
  await editor.fill("# Viaje\n\nLlevar mapa.");
  await editor.press("Control+s");
  await expect
    .poll(() => box.requests("PATCH", "user-files/content").map((r) => r.body))
    .toContainEqual(expect.objectContaining({ change_summary: "Edición manual" }));

  await input.fill("anota comprar pan");
  await input.press("Enter");
  const bar = main.getByTestId("item-toast");
  await bar.getByRole("button", { name: /^Deshacer · \d+s$/ }).click();
  await expect(bar.getByText("Deshecho")).toBeVisible();
  await expect(bar).toBeHidden();
});

test("an older page keeps the first visible message still", async ({ context, host }) => {
  seedConversation(box, 85, { title: "Larga", content: (n) => `mensaje ${n}\n\nlínea` });
  const main = await openClassicChat(context, host, box);
  await main.getByRole("button", { name: /^Larga/ }).click();
  const messages = main.getByTestId("messages").locator(":scope > li");
  await expect(messages).toHaveCount(40);
  await expect(main.getByText("mensaje 85")).toBeInViewport();

  // Moving to the top asks for the older page; the message at the top then must not move.
  const before = await main.evaluate(() => {
    const scroller = document.querySelector<HTMLElement>('[data-testid="chat-scroller"]');
    if (!scroller) throw new Error("no scroller");
    scroller.scrollTop = 0;
    const first = scroller.querySelector('[data-testid="messages"] > li');
    return first?.getBoundingClientRect().top ?? Number.NaN;
  });
  await expect(messages).toHaveCount(80);
  const firstShown = main.getByText("mensaje 46", { exact: false });
  const after = await firstShown.evaluate(
    (node) => node.closest("li")?.getBoundingClientRect().top,
  );
  expect(Math.abs((after ?? Number.NaN) - before)).toBeLessThanOrEqual(1);
});

test("the open conversation comes back after a reload, and another one opens from the list", async ({
  context,
  host,
}) => {
  seedConversation(box, 4, { title: "Sembrada" });
  const main = await openClassicChat(context, host, box);
  const input = main.getByRole("textbox", { name: "Mensaje" });
  await input.fill("Primera pregunta");
  await input.press("Enter");
  const bubbles = main.getByTestId("messages").locator(":scope > li");
  await expect(bubbles.nth(1)).toContainText("Recibí tu mensaje");
  await expect(main.getByRole("button", { name: /^Sobre Primera pregunta/ })).toBeVisible();

  await main.reload();
  await main
    .getByRole("complementary", { name: "Barra lateral" })
    .getByRole("button", { name: "Asistente IA" })
    .click();
  await expect(bubbles).toHaveCount(2);
  await expect(bubbles.first()).toHaveText("Primera pregunta");
  await expect(main.getByRole("heading", { level: 1 })).toHaveText("Sobre Primera pregunta");

  await main.getByRole("button", { name: /^Sembrada/ }).click();
  await expect(bubbles).toHaveCount(4);
  await expect(main.getByRole("heading", { level: 1 })).toHaveText("Sembrada");
});

test("a long table answer is parsed in the page's worker as it streams and drawn whole", async ({
  context,
  host,
}) => {
  test.setTimeout(120_000);
  const main = await openClassicChat(context, host, box);
  const errors: string[] = [];
  main.on("pageerror", (error) => errors.push(error.message));
  const rows = Array.from({ length: 600 }, (_, i) => `| ${i} | *${i * 2}* |\n`);
  box.script("POST", "chat/stream", {
    chunks: ["| n | doble |\n| - | - |\n", ...rows].map((content) =>
      chatLine({ type: "text", content }),
    ),
    chunkDelayMs: 2,
  });
  const worker = main.waitForEvent("worker");
  const input = main.getByRole("textbox", { name: "Mensaje" });
  await input.fill("Dame la tabla");
  await input.press("Enter");
  expect((await worker).url()).toContain("markdown.worker");
  const table = main.getByTestId("messages").locator("tbody tr");
  await expect(table).toHaveCount(600, { timeout: 90_000 });
  await expect(table.last()).toHaveText("5991198");
  expect(errors).toEqual([]);
});
