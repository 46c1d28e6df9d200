// The classic agents tab in the real program's WebKitGTK: Ana makes a scheduled agent with the
// wizard (its schedule read in words under the program's CSP) and runs it from its card; a demo
// spec agent's graph loads the editor's code; a table exported as CSV lands in the profile's
// download folder under the name the box gave it.
import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { agentsControls } from "../fakebox/routes/agents";
import { seedRunsDemo } from "../fakebox/routes/agentRuns";
import { seedClassicDemo } from "../fakebox/routes/agentsClassic";
import { startProgram, type Program } from "./driver";
import { signInAna } from "./page";
import { DRIVER, HELPERS, click, eventually, pageErrors, shows, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

beforeAll(() => {
  seedRunsDemo(scene.box);
  seedClassicDemo(scene.box);
});

const q = JSON.stringify;
/** The input inside the label that begins with `label`. */
const fieldOf = (label: string) =>
  `[...document.querySelectorAll("label")].find((l) => l.textContent.startsWith(${q(label)})).querySelector("input, textarea")`;
const cardOf = (name: string) => `document.querySelector(${q(`li[aria-label="Agente ${name}"]`)})`;

describe("the classic agents tab in the real program", () => {
  it("makes a scheduled agent and runs it, opens a graph, and exports a table to the downloads", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInAna(program);
    await program.run("main", click("button", "Agentes Locales"));
    await program.waitFor("main", shows("span", "Resumen matutino"), "the demo agents");

    await program.run("main", click("button", "Nuevo Agente"));
    await program.waitFor("main", shows("p", "Identidad · Paso 1 de 4"), "the wizard");
    await program.run("main", `${HELPERS} type(${fieldOf("Nombre *")}, "Buenos días");`);
    await program.run("main", click("button", "Siguiente"));
    await program.waitFor("main", shows("p", "Cerebro · Paso 2 de 4"), "the model step");
    await program.run(
      "main",
      `${HELPERS} type(document.querySelector("#wizard-prompt"), "Saluda y di la fecha.");`,
    );
    await program.run("main", click("button", "Siguiente"));
    await program.waitFor("main", shows("p", "Disparador · Paso 3 de 4"), "the trigger step");
    await program.run("main", click("button", "Programado"));
    await program.run("main", click("button", "Cada día a las 8am"));
    await program.waitFor("main", shows("p", "Se ejecutará: A las 08:00"), "the cron's reading");
    await program.run("main", click("button", "Siguiente"));
    await program.run("main", click("button", "Crear Agente"));
    await program.waitFor("main", `return !!${cardOf("Buenos días")};`, "the new agent's card");
    const made = scene.box.requests("POST", "agents/")[0]?.body as Record<string, unknown>;
    expect([made.trigger_type, made.cron_expression, made.system_prompt]).toEqual([
      "scheduled",
      "0 8 * * *",
      "Saluda y di la fecha.",
    ]);

    await program.run(
      "main",
      `[...${cardOf("Buenos días")}.querySelectorAll("button")].find((b) => b.textContent.trim() === "Ejecutar").click();`,
    );
    await program.waitFor(
      "main",
      `return ${cardOf("Buenos días")}?.textContent.includes("1 ejecución") ?? false;`,
      "the run counted on the card",
    );
    const id = [...agentsControls(scene.box).agents.values()].find(
      (a) => a.name === "Buenos días",
    )?.id;
    expect(scene.box.requests("POST", `agents/${String(id)}/run`)[0]?.body).toEqual({
      input_text: "",
    });

    // The graph editor's code loads when a spec agent's graph opens.
    await program.run("main", click("span", "Resumen de correos"));
    await program.waitFor("main", shows("button", "Grafo"), "the agent's tabs");
    await program.run("main", click("button", "Grafo"));
    await program.waitFor(
      "main",
      `return document.body.textContent.includes("Arrastra de la paleta");`,
      "the graph editor",
    );
    await program.run("main", `document.querySelector('button[aria-label="Volver"]').click();`);

    await program.run("main", click("button", "Tablas"));
    await program.waitFor("main", shows("p", "pedidos"), "the tables");
    await program.run(
      "main",
      `[...document.querySelector('li[aria-label="Tabla pedidos"]').querySelectorAll("button")].find((b) => b.textContent === "Ver filas").click();`,
    );
    await program.waitFor("main", shows("span", "1–50 de 120"), "the first page of rows");
    await program.run("main", click("button", "CSV"));
    const today = new Date(scene.box.clock.now()).toISOString().slice(0, 10);
    const name = `pedidos_${today}.csv`;
    await program.waitFor("main", shows("p", `Descargado ${name}`), "the export's line");
    const downloads = join(String(scene.profile.environment().HOME), "Downloads");
    const text = await eventually(
      () => readFile(join(downloads, name), "utf8").catch(() => ""),
      (read) => read.split("\n").length === 121,
      "the exported file",
    );
    expect(text.split("\n")[0]).toBe("folio,cliente,producto,total,detalle");
    expect(await readdir(downloads)).toEqual([name]);
    expect(await pageErrors(program)).toEqual([]);
  });
});
