// The graph editor in Chromium against the fake box, as a new user meets it: a spec built from the
// palette, wired on the canvas, edited as YAML, a node deleted with the keyboard, live validation
// that blocks and then allows saving, and the saved version run from the test box.
import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { agentsControls, seedAgent } from "../../fakebox/routes/agents";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";
import type * as EditorPage from "./editorPage";

const HARNESS = fileURLToPath(new URL("./editorPage.tsx", import.meta.url));

type Scene = Window & { velmoraAgents: typeof EditorPage };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

async function openEditor(page: Page, agentId: string): Promise<string[]> {
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.setViewportSize({ width: 1400, height: 1000 });
  await page.goto("/index.html");
  await loadModule(page, HARNESS, "velmoraAgents", { VITE_BOX_URL: box.url });
  const reply = box.state.sessionReply("p-ana", null);
  await page.evaluate(
    ([access, refresh, id]) =>
      (window as unknown as Scene).velmoraAgents.mount(access, refresh, id),
    [String(reply.access_token), String(reply.refresh_token), agentId],
  );
  await expect(
    page.getByText(
      "Arrastra de la paleta, conecta salidas con entradas, edita el paso a la derecha.",
    ),
  ).toBeVisible();
  return errors;
}

const node = (page: Page, id: string) => page.locator(`.react-flow__node[data-id="${id}"]`);

/** Draws an edge from one step's output handle to another's input handle. */
async function wire(page: Page, from: string, to: string) {
  const start = await node(page, from).locator(".react-flow__handle.source").boundingBox();
  const end = await node(page, to).locator(".react-flow__handle.target").boundingBox();
  if (!start || !end) throw new Error(`no handles for ${from} → ${to}`);
  await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2);
  await page.mouse.down();
  await page.mouse.move(end.x + end.width / 2, end.y + end.height / 2, { steps: 8 });
  await page.mouse.up();
}

const yamlBox = (page: Page) => page.getByRole("textbox", { name: "YAML del agente" });
const saveButton = (page: Page) => page.getByRole("button", { name: "Guardar (versión nueva)" });

test("a spec built from the palette, wired, edited as YAML, trimmed with Delete, validated, saved and run", async ({
  page,
}) => {
  seedAgent(box, { id: "resumen", name: "Resumen diario" });
  const errors = await openEditor(page, "resumen");
  const palette = page.getByRole("navigation", { name: "Paleta de pasos" });
  await expect(palette.getByRole("button", { name: "+ notify.file" })).toHaveCount(0);
  await expect(palette.getByText("Juicio (1)")).toBeVisible();

  // Three steps from the palette; each new one is selected and shows its fields.
  await palette.getByRole("button", { name: "+ llm.chat" }).click();
  await expect(page.getByLabel("Entrada: task *")).toBeVisible();
  await page.getByLabel("system_prompt *").fill("Resume en tres líneas.");
  await palette.getByRole("button", { name: "+ llm.chat" }).click();
  await expect(page.getByRole("region", { name: "Paso chat_2" })).toBeVisible();
  await page.getByLabel("system_prompt *").fill("Pon un título.");
  await palette.getByRole("button", { name: "+ notify.telegram" }).click();
  await expect(node(page, "telegram")).toBeVisible();

  // Wired on the canvas through the connection dialog.
  await wire(page, "chat", "chat_2");
  const dialog = page.getByRole("dialog", { name: "Conectar chat → chat_2" });
  await expect(dialog.getByLabel("Campo de salida")).toHaveValue("text");
  await expect(dialog.getByLabel("Entrada")).toHaveValue("task");
  await dialog.getByRole("button", { name: "Conectar" }).click();
  await wire(page, "chat_2", "telegram");
  await page
    .getByRole("dialog", { name: "Conectar chat_2 → telegram" })
    .getByRole("button", { name: "Conectar" })
    .click();
  await expect(page.locator(".react-flow__edge")).toHaveCount(2);

  // The YAML shows the graph, and a pasted list leaves the graph as it was.
  await page.getByRole("button", { name: "YAML (ver)" }).click();
  await expect(yamlBox(page)).toHaveValue(/task: \$chat\.text/);
  await expect(yamlBox(page)).toHaveValue(/text: \$chat_2\.text/);
  const good = await yamlBox(page).inputValue();
  await yamlBox(page).fill("- a\n- b\n");
  await expect(
    page.getByText("El YAML debe ser un objeto (apiVersion, kind, metadata, graph…)."),
  ).toBeVisible();
  await expect(node(page, "chat_2")).toBeVisible();
  // A valid text replaces the graph: the first step now reads the run's input.
  await yamlBox(page).fill(
    good.replace(
      "graph:\n  - id: chat\n    node: llm.chat\n    in: {}",
      "graph:\n  - id: chat\n    node: llm.chat\n    in:\n      task: $inputs.input_text",
    ),
  );
  await expect(page.getByText("El YAML debe ser un objeto")).toHaveCount(0);

  // Delete on the middle node rewires its reader, and both views agree.
  await node(page, "chat_2").click();
  await page.keyboard.press("Delete");
  await expect(node(page, "chat_2")).toHaveCount(0);
  await expect(yamlBox(page)).not.toHaveValue(/chat_2/);
  await expect(yamlBox(page)).toHaveValue(/text: \$chat\.text/);
  await expect(page.locator(".react-flow__edge")).toHaveCount(1);

  // A 422 from the live validation blocks saving until a clean answer comes.
  box.script("POST", "agents/validate-spec", {
    status: 422,
    body: {
      detail: {
        message: "Spec inválido",
        issues: [{ code: "missing_config", node: "chat", message: "system_prompt" }],
      },
    },
  });
  await node(page, "chat").click();
  await page.getByLabel("system_prompt *").fill("");
  await expect(page.getByText("1 problema(s): corrígelos para guardar.")).toBeVisible();
  await expect(saveButton(page)).toBeDisabled();
  await page
    .getByRole("button", {
      name: "chat: Falta un dato obligatorio en la configuración. system_prompt",
    })
    .click();
  await page.getByLabel("system_prompt *").fill("Resume en tres líneas.");
  await expect(saveButton(page)).toBeEnabled();

  await saveButton(page).click();
  await expect(page.getByText("Guardado: versión nueva del agente.")).toBeVisible();
  const [put] = box.requests("PUT", "agents/resumen");
  const saved = (
    put.body as {
      spec: {
        graph: { id: string; in: Record<string, unknown>; config: Record<string, unknown> }[];
      };
    }
  ).spec;
  expect(saved.graph.map((s) => [s.id, s.in])).toEqual([
    ["chat", { task: "$inputs.input_text" }],
    ["telegram", { text: "$chat.text" }],
  ]);
  expect(saved.graph[0].config).toEqual({ system_prompt: "Resume en tres líneas." });
  expect(agentsControls(box).agents.get("resumen")?.version).toBe(2);

  // The saved version runs from the test box.
  await expect(
    page.getByText("La prueba corre lo GUARDADO: guarda antes si cambiaste algo."),
  ).toBeVisible();
  await page.getByPlaceholder("Texto de entrada (opcional)").fill("hola");
  await page.getByRole("button", { name: "Probar el spec guardado" }).click();
  await expect(page.getByText("Listo: hola")).toBeVisible();
  expect(agentsControls(box).runs.map((r) => r.body)).toEqual([{ input_text: "hola" }]);
  expect(errors).toEqual([]);
});

test("a file-triggered agent needs a path to test and sends it as the archivo input", async ({
  page,
}) => {
  seedAgent(box, {
    id: "facturas",
    name: "Facturas",
    spec: {
      apiVersion: "velmora/v1",
      kind: "Agent",
      metadata: { name: "Facturas" },
      trigger: { type: "source_event", source: "buzon" },
      sources: [{ id: "buzon", type: "cloud_folder", config: { path: "Facturas" } }],
      graph: [{ id: "leer", node: "extract_text", config: { source: "buzon" } }],
    },
  });
  const errors = await openEditor(page, "facturas");
  await expect(node(page, "source:buzon")).toContainText("cloud_folder · dispara");
  const run = page.getByRole("button", { name: "Probar el spec guardado" });
  await expect(run).toBeDisabled();
  await page
    .getByPlaceholder("Archivo de Mi Nube para la prueba (carpeta/archivo.pdf)")
    .fill("  Facturas/enero.pdf ");
  await run.click();
  await expect(
    page.getByRole("region", { name: "Prueba del agente" }).getByText("completed"),
  ).toBeVisible();
  expect(agentsControls(box).runs.map((r) => r.body)).toEqual([
    { input_text: "", inputs: { archivo: { rel_path: "Facturas/enero.pdf" } } },
  ]);
  // No validation runs on first display.
  expect(box.requests("POST", "agents/validate-spec")).toEqual([]);
  expect(errors).toEqual([]);
});

test("without a step catalogue, steps show their kind by name and connect through free texts", async ({
  page,
}) => {
  box.scriptAlways("GET", "agents/node-types", { status: 500, body: { detail: "caído" } });
  seedAgent(box, {
    id: "libre",
    name: "Libre",
    spec: {
      apiVersion: "velmora/v1",
      kind: "Agent",
      metadata: { name: "Libre" },
      graph: [
        { id: "pensar", node: "llm.chat", in: {}, config: {} },
        { id: "raro", node: "mystery.step", in: {}, config: {} },
      ],
    },
  });
  const errors = await openEditor(page, "libre");
  await expect(node(page, "pensar")).toContainText("Juicio");
  await expect(node(page, "raro")).toContainText("Otros");
  await wire(page, "pensar", "raro");
  const dialog = page.getByRole("dialog", { name: "Conectar pensar → raro" });
  await dialog.getByRole("combobox", { name: "Campo de salida" }).fill("resumen");
  await dialog.getByRole("combobox", { name: "Entrada" }).fill("Notas");
  await expect(dialog.getByRole("button", { name: "Conectar" })).toBeDisabled();
  await dialog.getByRole("combobox", { name: "Entrada" }).fill("notas");
  await dialog.getByRole("button", { name: "Conectar" }).click();
  await page.getByRole("button", { name: "YAML (ver)" }).click();
  await expect(yamlBox(page)).toHaveValue(/notas: \$pensar\.resumen/);

  // The canvas follows the page's dark class.
  await expect(page.locator(".react-flow")).not.toHaveClass(/dark/);
  await page.evaluate(() => (window as unknown as Scene).velmoraAgents.setDark(true));
  await expect(page.locator(".react-flow")).toHaveClass(/dark/);
  expect(errors).toEqual([]);
});

test("a step dragged on the canvas stays where it was dropped while the spec is edited", async ({
  page,
}) => {
  seedAgent(box, {
    id: "dos",
    name: "Dos pasos",
    spec: {
      apiVersion: "velmora/v1",
      kind: "Agent",
      metadata: { name: "Dos pasos" },
      graph: [
        { id: "a", node: "llm.chat", in: { task: "$inputs.input_text" }, config: {} },
        { id: "b", node: "llm.chat", in: { task: "$a.text" }, config: {} },
      ],
    },
  });
  const errors = await openEditor(page, "dos");
  const placeOf = (id: string) => node(page, id).evaluate((el) => getComputedStyle(el).transform);
  await expect(node(page, "b")).toBeVisible();
  const laidOut = await placeOf("b");
  const start = await node(page, "b").boundingBox();
  if (!start) throw new Error("no box for b");
  await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2);
  await page.mouse.down();
  await page.mouse.move(start.x + start.width / 2 + 10, start.y + start.height / 2 + 10);
  await page.mouse.move(start.x + start.width / 2 + 60, start.y + start.height / 2 + 120, {
    steps: 10,
  });
  await page.mouse.up();
  const dropped = await placeOf("b");
  expect(dropped).not.toBe(laidOut);

  // An edit of the other step draws the graph again from the spec; the drop is kept.
  await node(page, "a").click();
  await page.getByLabel("system_prompt *").fill("Resume.");
  await expect(page.getByRole("region", { name: "Paso a" })).toBeVisible();
  await expect.poll(() => placeOf("b")).toBe(dropped);
  await expect(node(page, "a")).toHaveClass(/selected/);
  expect(errors).toEqual([]);
});
