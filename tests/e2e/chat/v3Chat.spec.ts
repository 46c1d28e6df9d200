// The v3 chat tab in Chromium, inside the whole program against the fake box: an answer with its
// reasoning, a created document that opens the studio and is saved with Ctrl+S, a note undone from
// its toast, answers read aloud once each without their reasoning, and "Esta computadora".
import { startFakeBox, type FakeBox } from "../../fakebox";
import { chatLine } from "../../fakebox/routes/chat";
import { voiceControls } from "../../fakebox/routes/voice";
import { CHROMIUM_ARGS, CHROMIUM_PATH } from "../chromium";
import { expect, test } from "../fixtures";
import { openV3Chat } from "./v3Chat";

// The answers are read aloud with no user gesture, as they are inside the program.
test.use({
  launchOptions: {
    executablePath: CHROMIUM_PATH,
    args: [...CHROMIUM_ARGS, "--autoplay-policy=no-user-gesture-required"],
  },
});

const DOCUMENT_ANSWER_MS = 20_000;

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

test("an answer streams, a created document opens and saves, a note is undone from its toast", async ({
  context,
  host,
}) => {
  const main = await openV3Chat(context, host, box);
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
  await expect(main.getByText("Pensando…", { exact: true })).toBeVisible();
  const answer = main.getByTestId("messages").locator(":scope > li").nth(1);
  await expect(answer.getByRole("listitem")).toHaveText(["café", "pan"]);
  await answer.getByRole("button", { name: "Razonamiento" }).click();
  await expect(answer.getByText("Pienso en **tu** lista.")).toBeVisible();
  await expect(main.getByRole("button", { name: "Enviar" })).toBeVisible();

  await input.fill("escribe un documento sobre el viaje");
  await input.press("Enter");
  const studio = main.getByRole("region", { name: "Document Studio" });
  // The demo's document answer is a long one; the studio opens once it has come.
  await expect(studio).toBeVisible({ timeout: DOCUMENT_ANSWER_MS });
  await expect(main.getByRole("navigation", { name: "Conversaciones" })).toBeHidden();
  await studio.getByRole("button", { name: "Editar" }).click();
  const editor = studio.getByRole("textbox", { name: "Texto del documento" });
  await editor.fill("# Viaje\n\nLlevar mapa.");
  await editor.press("Control+s");
  await expect(main.getByText("Guardé una versión nueva")).toBeVisible();
  await expect
    .poll(() => box.requests("PATCH", "user-files/content").map((r) => r.body))
    .toContainEqual(expect.objectContaining({ change_summary: "Edición manual" }));

  // The toasts sit over the chat column, between the list's place and the studio.
  const toast = main.locator(".cf-toast");
  await expect(toast).toBeHidden({ timeout: 6_000 });
  await expect(main.getByRole("button", { name: "Enviar" })).toBeVisible();
  await input.fill("anota comprar pan");
  await input.press("Enter");
  await expect(toast).toContainText("Anoté «anota comprar pan» en Mis cosas");
  const column = await main.getByRole("region", { name: "Chat" }).boundingBox();
  // The queue's frame, not the toast itself, which slides up a few pixels as it comes in.
  const placed = await main.locator(".cf-toasts").boundingBox();
  const studioBox = await studio.boundingBox();
  if (!column || !placed || !studioBox) throw new Error("nothing to measure");
  expect(Math.abs(placed.x + placed.width / 2 - (column.x + column.width / 2))).toBeLessThan(2);
  expect(placed.x + placed.width).toBeLessThanOrEqual(studioBox.x);
  expect(column.y + column.height - (placed.y + placed.height)).toBeCloseTo(100, 0);
  await toast.getByRole("button", { name: "Deshacer" }).click();
  await expect(toast).toContainText("Lo quité de Mis cosas");
  expect(box.requests("POST", "items/undo")).toHaveLength(1);
});

test("each finished answer is read aloud once, without its reasoning, and turning it off stops", async ({
  context,
  host,
}) => {
  const speech = voiceControls(box);
  speech.synthClipMs = 1_500;
  const main = await openV3Chat(context, host, box, { v3_voz_auto: "1" });
  await expect(main.getByRole("button", { name: "Leo en voz alta cada respuesta" })).toBeVisible();
  const input = main.getByRole("textbox", { name: "Mensaje" });
  box.script("POST", "chat/stream", {
    chunks: [
      { type: "thinking", content: "No leas esto." },
      { type: "text", content: "Hoy hace sol." },
    ].map(chatLine),
  });
  await input.fill("¿Qué tiempo hace?");
  await input.press("Enter");
  await expect.poll(() => speech.texts.map((t) => t.text)).toEqual(["Hoy hace sol."]);
  const answers = main.getByTestId("messages").locator(':scope > li[data-role="assistant"]');
  await expect(answers.first().getByRole("button", { name: "Escuchando…" })).toBeVisible();
  await expect(answers.first().getByRole("button", { name: "Escuchar" })).toBeVisible();

  // A long answer is read sentence group by sentence group; switching off stops the rest.
  const sentences = Array.from(
    { length: 30 },
    (_, i) => `Esta es la frase número ${i + 1} de una respuesta larga.`,
  );
  box.script("POST", "chat/stream", {
    chunks: [{ type: "text", content: sentences.join(" ") }].map(chatLine),
  });
  await input.fill("Cuéntame algo largo");
  await input.press("Enter");
  await expect.poll(() => speech.texts.length).toBeGreaterThan(1);
  await main.getByRole("button", { name: "Leo en voz alta cada respuesta" }).click();
  await expect(answers.nth(1).getByRole("button", { name: "Escuchar" })).toBeVisible();
  // A stopped reading asks for nothing more, so what the box heard by now stays all it hears.
  const heard = speech.texts.length;
  expect(speech.texts.map((t) => t.text).join(" ")).not.toContain("No leas esto");

  await input.fill("¿Y mañana?");
  await input.press("Enter");
  await expect(answers).toHaveCount(3);
  await expect(answers.nth(2).getByRole("button", { name: "Escuchar" })).toBeVisible();
  expect(speech.texts.length).toBe(heard);
});

test("'Esta computadora' opens from the account menu, starts on Cerrar and closes with Escape", async ({
  context,
  host,
}) => {
  const main = await openV3Chat(context, host, box);
  await main.getByRole("button", { name: /^Ana/ }).click();
  await main.getByRole("menuitem", { name: "Esta computadora" }).click();
  const dialog = main.getByRole("dialog", { name: "Esta computadora" });
  await expect(dialog.getByRole("button", { name: "Cerrar" })).toBeFocused();
  await main.keyboard.press("Escape");
  await expect(dialog).toBeHidden();
});
