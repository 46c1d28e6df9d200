// The v3 agents page in the real program's WebKitGTK: Ana, signed in through the v3 login,
// describes her first agent, answers the question its recipe asks, tests it dry, activates it and
// reads its history; a second wizard she cancels after its dry test leaves no trial agent behind.
import { describe, expect, it } from "vitest";
import { agentsControls } from "../fakebox/routes/agents";
import { startProgram, type Program } from "./driver";
import { DRIVER, HELPERS, WINDOWS, eventually, pageErrors, shows, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const DESCRIPTION = "Cada viernes súmame lo que gasté y dime cómo me fue";
const DESCRIBE = `document.querySelector('textarea[aria-label="Qué quieres que haga"]')`;
const CLOSE_WIZARD = `document.querySelector('section[aria-label="Nuevo agente"] button[aria-label="Cerrar"]')`;

async function click(text: string, selector = "button"): Promise<void> {
  await program.waitFor(
    "main",
    `${HELPERS} const b = byText(${JSON.stringify(selector)}, ${JSON.stringify(text)}); return !!b && !b.disabled;`,
    text,
  );
  await program.run(
    "main",
    `${HELPERS} byText(${JSON.stringify(selector)}, ${JSON.stringify(text)}).click();`,
  );
}

/** Describes the agent, answers the recipe's question and tests it dry, up to its preview. */
async function describeAndTest(): Promise<void> {
  await program.waitFor("main", `return !!${DESCRIBE};`, "the description field");
  await program.run("main", `${HELPERS} type(${DESCRIBE}, ${JSON.stringify(DESCRIPTION)});`);
  await click("Armar el agente");
  await click("Sí, siempre");
  await program.waitFor(
    "main",
    `${HELPERS} return !byText("button", "Sí, siempre") && !!byText("button", "Probarlo en seco");`,
    "the recipe without its question",
  );
  await click("Probarlo en seco");
  await program.waitFor(
    "main",
    shows("p", "Nada se envió: es una prueba."),
    "the dry test's preview",
  );
}

describe("the v3 agents page in the real program", () => {
  it("signs Ana in through the v3 login and opens the empty agents page", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    for (const label of WINDOWS)
      await program.waitFor(label, "return document.readyState === 'complete';", "the page loaded");
    await program.waitFor("main", shows("button", "Iniciar sesión"), "the kiosk");
    // The reload waits for the answer to go out, so the script's own call is not cut.
    await program.run(
      "main",
      `localStorage.setItem("ui_v3", "1"); setTimeout(() => location.reload());`,
    );
    // "Con voz" is the v3 kiosk's own: the classic page may still show until the reload.
    await program.waitFor("main", shows("button", "Con voz"), "the v3 kiosk");
    await click("Iniciar sesión");
    await click("Ana");
    const clave = `document.querySelector("#v3-login-clave")`;
    await program.waitFor("main", `return !!${clave};`, "the v3 password");
    await program.run("main", `${HELPERS} type(${clave}, "admin123");`);
    await click("Entrar", 'button[type="submit"]');
    await click("Agentes", '[aria-label="Navegación"] button');
    await program.waitFor(
      "main",
      shows("h2", "Todavía no tienes agentes"),
      "the empty agents page",
    );
    expect(scene.box.requests("GET", "agents/")).not.toHaveLength(0);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("describes an agent, answers its question, tests it dry, activates it and reads its history", async () => {
    await click("Crear el primero");
    await describeAndTest();
    const [trial] = [...agentsControls(scene.box).agents.values()];
    expect(trial?.is_enabled).toBe(false);
    expect(scene.box.requests("POST", `agents/${trial.id}/run`).map((r) => r.body)).toEqual([
      { input_text: "", dry_run: true },
    ]);
    await click("Se ve bien");
    await click("Activar el agente");
    await program.waitFor(
      "main",
      shows("span", "Activé «Resumen de gastos»"),
      "the activation's toast",
    );
    expect(agentsControls(scene.box).agents.get(trial.id)?.is_enabled).toBe(true);

    await click("Historial");
    const outcomes = await eventually(
      () =>
        program.run<string[]>(
          "main",
          `return [...document.querySelectorAll(".ag3-rec-out")].map((e) => e.textContent);`,
        ),
      (lines) => lines.length === 3,
      "the dry run's outcome per step",
    );
    expect(outcomes).toEqual([
      "3 filas",
      "Esta semana gastaste $1,250: 12 % menos que la pasada.",
      "En seco: no se envió nada Esta semana gastaste $1,250: 12 % menos que la pasada.",
    ]);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("cancels a second wizard after its dry test and leaves no trial agent", async () => {
    await click("Volver a los agentes");
    await click("Nuevo agente");
    await describeAndTest();
    expect(agentsControls(scene.box).agents.size).toBe(2);
    await program.run("main", `${CLOSE_WIZARD}.click();`);
    await program.waitFor("main", shows("span", "Descarté el borrador"), "the cancel's toast");
    await eventually(
      async () => [...agentsControls(scene.box).agents.values()].map((a) => [a.name, a.is_enabled]),
      (left) => left.length === 1,
      "the agents left",
    );
    expect([...agentsControls(scene.box).agents.values()].map((a) => a.is_enabled)).toEqual([true]);
    expect(await pageErrors(program)).toEqual([]);
  });
});
