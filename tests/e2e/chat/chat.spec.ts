import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { chatLine, seedConversation } from "../../fakebox/routes/chat";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";

const PAGE = fileURLToPath(new URL("./chatPage.tsx", import.meta.url));
const ERROR_TEXT =
  "Error al conectar con el servidor. Asegúrate de que la API esté en el puerto 8080.";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function openChat(page: Page, reload = false) {
  if (reload) await page.reload();
  else await page.goto("/index.html");
  await loadModule(page, PAGE, "velmoraChat");
  const reply = box.state.sessionReply("p-ana", null);
  await page.evaluate(
    ([url, access, refresh]) =>
      (window as unknown as { velmoraChat: typeof import("./chatPage") }).velmoraChat.mount(
        url,
        access,
        refresh,
      ),
    [box.url, String(reply.access_token), String(reply.refresh_token)],
  );
  await expect(page.getByTestId("conversations").locator("li")).not.toHaveCount(0);
}

async function send(page: Page, text: string) {
  await page.getByLabel("Mensaje").fill(text);
  await page.getByRole("button", { name: "Enviar" }).click();
}

const bubbles = (page: Page) => page.getByTestId("messages").locator("li");
const idle = (page: Page) => expect(page.getByTestId("loading")).toHaveText("listo");

test("a message goes out, its reasoning and text stream in, and stop keeps a partial answer", async ({
  page,
}) => {
  await openChat(page);
  box.script("POST", "chat/stream", {
    chunks: [
      { type: "status", content: "Buscando en tus notas" },
      { type: "thinking", content: "Reviso " },
      { type: "thinking", content: "tus notas." },
      { type: "text", content: "Tienes " },
      { type: "text", content: "dos notas." },
    ].map(chatLine),
    chunkDelayMs: 250,
  });
  await send(page, "¿Cuántas notas tengo?");
  await expect(page.getByTestId("status")).toHaveText("Buscando en tus notas");
  const answer = bubbles(page).nth(1);
  await expect(answer.locator('[data-part="reasoning"]')).toHaveAttribute("data-running", "true");
  await expect(answer.locator('[data-part="text"]')).toHaveText("Tienes dos notas.");
  await expect(answer.locator('[data-part="reasoning"]')).toHaveText("Reviso tus notas.");
  await expect(answer.locator('[data-part="reasoning"]')).toHaveAttribute("data-running", "false");
  await idle(page);
  expect(box.requests("POST", "chat/stream")[0].body).toMatchObject({
    message: "¿Cuántas notas tengo?",
    incognito: false,
  });

  box.script("POST", "chat/stream", {
    chunks: [
      chatLine({ type: "text", content: "Empiezo a contarte" }),
      chatLine({ type: "text", content: " todo" }),
    ],
    chunkDelayMs: 3000,
  });
  await send(page, "Cuéntame una historia");
  await expect(bubbles(page).nth(3)).toHaveText("Empiezo a contarte");
  await page.getByRole("button", { name: "Detener" }).click();
  await idle(page);
  await expect(bubbles(page)).toHaveCount(4);
  await expect(bubbles(page).nth(3)).toHaveText("Empiezo a contarte");
  await expect.poll(() => box.requests("POST", "chat/stream")[1].closedEarly).toBe(true);
});

test("the rest notice and failures show their bubbles and never go back to the box", async ({
  page,
}) => {
  await openChat(page);
  box.script(
    "POST",
    "chat/stream",
    {
      status: 423,
      body: { detail: { message: "Estoy soñando", reason: "nce_running", remaining_seconds: 60 } },
    },
    { status: 500 },
    { status: 423 },
  );
  await send(page, "hola");
  await expect(bubbles(page).nth(1)).toHaveAttribute("data-kind", "rest");
  await expect(bubbles(page).nth(1)).toHaveText("Estoy soñando");
  await send(page, "¿sigues?");
  await expect(bubbles(page).nth(3)).toHaveAttribute("data-kind", "error");
  await expect(bubbles(page).nth(3)).toHaveText(`_${ERROR_TEXT}_`);
  await send(page, "¿y ahora?");
  await expect(bubbles(page).nth(5)).toHaveText("Estoy en Fase REM, vuelvo en unos minutos.");
  await send(page, "¿ya?");
  await expect(bubbles(page).nth(7)).toContainText("Recibí tu mensaje");
  expect((box.requests("POST", "chat/stream")[3].body as { messages: unknown[] }).messages).toEqual(
    [
      { role: "user", content: "hola" },
      { role: "user", content: "¿sigues?" },
      { role: "user", content: "¿y ahora?" },
      { role: "user", content: "¿ya?" },
    ],
  );
  // Only the last exchange is a real answer, so only it and the user's words reach the box.
  await expect.poll(() => box.requests("POST", "conversations/").length).toBe(1);
  const created = () => box.state.conversations.find((c) => c.kind === "normal");
  await expect
    .poll(() => created()?.messages.map((m) => m.role))
    .toEqual(["user", "user", "user", "user", "assistant"]);
});

test("conversations are listed, saved, reloaded, paged, renamed and deleted on the box", async ({
  page,
}) => {
  const seeded = seedConversation(box, 45, { title: "Sembrada" });
  await openChat(page);
  const list = page.getByTestId("conversations").locator("li");
  await expect(list).toHaveCount(2);

  await send(page, "Primera pregunta");
  await idle(page);
  await send(page, "Segunda pregunta");
  await idle(page);
  await expect(list).toHaveCount(3);
  await expect(list.first().getByRole("button").first()).toHaveText("Sobre Primera pregunta");
  const id = await page.getByTestId("current").textContent();
  const created = box.state.conversations.find((c) => c.id === id);
  await expect.poll(() => created?.messages.length).toBe(4);
  expect(created?.messages.map((m) => m.content.replace(/«.*»/, "«…»"))).toEqual([
    "Primera pregunta",
    "<think>Leo lo que me escribiste.</think>Recibí tu mensaje: «…».",
    "Segunda pregunta",
    "<think>Leo lo que me escribiste.</think>Recibí tu mensaje: «…».",
  ]);
  expect(box.requests("POST", "conversations/")).toHaveLength(1);

  await page.getByRole("button", { name: "Sembrada" }).click();
  await expect(bubbles(page)).toHaveCount(40);
  await page.getByRole("button", { name: "Anteriores" }).click();
  await expect(bubbles(page)).toHaveCount(45);
  await expect(bubbles(page).first()).toHaveText("mensaje 1");
  await expect(page.getByRole("button", { name: "Anteriores" })).toBeDisabled();
  await send(page, "Sigo aquí");
  await idle(page);
  await expect.poll(() => seeded.messages.length).toBe(47);
  expect(seeded.messages.slice(45).map((m) => m.role)).toEqual(["user", "assistant"]);

  await page.getByLabel("Nuevo nombre").fill("Renombrada");
  await page.getByLabel(`Renombrar ${seeded.id}`).click();
  await expect(page.getByRole("button", { name: "Renombrada" })).toBeVisible();
  await expect.poll(() => seeded.title).toBe("Renombrada");

  const briefing = box.state.conversations.find(
    (c) => c.kind === "briefing" && c.profileId === "p-ana",
  );
  await page.getByLabel(`Eliminar ${briefing?.id}`).click();
  await page.getByLabel(`Eliminar ${id}`).click();
  await expect(list).toHaveCount(2);
  expect(box.state.conversations.map((c) => c.id)).not.toContain(id);
  expect(box.state.conversations.map((c) => c.id)).toContain(briefing?.id);

  await openChat(page, true);
  await expect(page.getByTestId("current")).toHaveText(seeded.id);
  await page.getByRole("button", { name: "Renombrada" }).click();
  await expect(bubbles(page)).toHaveCount(40);
  await expect(bubbles(page).last()).toContainText("Recibí tu mensaje");
});
