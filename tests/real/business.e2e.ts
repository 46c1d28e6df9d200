// A business box whose set-up is still pending, in the real program's WebKitGTK: Ana signs in, "Tu
// asistente en WhatsApp" takes her from the kind of business to a number linked by the QR that
// comes over the box's stream, and "Finalizar" hands her to the shell with the set-up ended once.
import { describe, expect, it } from "vitest";
import { openStreams, whatsappControls } from "../fakebox/routes/whatsapp";
import { startProgram, type Program } from "./driver";
import { DRIVER, HELPERS, click, eventually, pageErrors, shows, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const wizard = `document.querySelector('section[aria-label="Tu asistente en WhatsApp"]')`;
const enabled = (selector: string, text: string) =>
  `${HELPERS} const b = byText(${JSON.stringify(selector)}, ${JSON.stringify(text)}); return !!b && !b.disabled;`;
// A label whose text begins so, for the long consent sentences; its box is the one to tick.
const tick = (start: string) =>
  `[...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith(${JSON.stringify(start)})).querySelector("input").click();`;

/** Presses "Continuar" once the step lets it, and waits for the next step's heading. */
async function next(heading: string): Promise<void> {
  await program.waitFor("main", enabled("button", "Continuar"), `"Continuar" before ${heading}`);
  await program.run("main", click("button", "Continuar"));
  await program.waitFor("main", shows("h1", heading), heading);
}

describe("the business set-up in the real program", () => {
  it("walks a pending business box from the kind of business to a linked number and the shell", async () => {
    // A second try starts from a box without the first try's number and requests.
    scene.box.clearLog();
    whatsappControls(scene.box).numbers.length = 0;
    scene.box.state.useCase = "business";
    scene.box.state.businessSetupComplete = false;
    scene.box.state.workspace.persona_type = "business";
    Object.assign(whatsappControls(scene.box), { eventGapMs: 500, autoLinkMs: 3_000 });
    program = await startProgram(DRIVER, scene.profile.environment());

    // A business box has no kiosk: its sign-in opens on the profiles.
    await program.waitFor("main", shows("button", "Ana"), "the profiles");
    await program.run("main", click("button", "Ana"));
    const password = `document.querySelector('input[aria-label="Contraseña"]')`;
    await program.waitFor("main", `return !!${password};`, "the password");
    await program.run("main", `${HELPERS} type(${password}, "admin123");`);
    await program.waitFor("main", enabled('button[type="submit"]', "Entrar"), "Entrar");
    await program.run("main", click('button[type="submit"]', "Entrar"));
    // The box's status at start said the set-up is pending: signed in, the wizard meets her.
    await program.waitFor("main", `return !!${wizard};`, "the set-up wizard");
    await program.waitFor("main", shows("button", "Comenzar"), "the wizard's first step");
    await program.run("main", click("button", "Comenzar"));
    await program.waitFor("main", shows("button", "Restaurante"), "the kinds of business");
    await program.run("main", click("button", "Restaurante"));
    const name = `document.querySelector('input[aria-label="Nombre del negocio"]')`;
    await program.waitFor("main", `return !!${name};`, "the business name");
    await program.run("main", `${HELPERS} type(${name}, "Fonda Rosa");`);
    await program.waitFor(
      "main",
      shows(
        "p",
        "Soy el asistente de Fonda Rosa; solo puedo ayudarte con el menú y reservaciones.",
      ),
      "the reply out of scope with the name in it",
    );
    await next("Horario de atención");
    await program.run("main", `${tick("Domingo")} ${tick("Sábado")}`);
    await program.waitFor(
      "main",
      `return !!document.querySelector('input[aria-label="Domingo desde"]') && !document.querySelector('input[aria-label="Sábado desde"]');`,
      "Sunday open and Saturday closed",
    );
    await next("Temas que atenderá");
    await program.waitFor(
      "main",
      `return !!document.querySelector('button[aria-label="Quitar pedidos"]');`,
      "the topics",
    );
    await program.run(
      "main",
      `document.querySelector('button[aria-label="Quitar pedidos"]').click();`,
    );
    await program.waitFor(
      "main",
      `return !document.querySelector('button[aria-label="Quitar pedidos"]');`,
      "the dropped topic",
    );
    await next("Conectar WhatsApp");
    await program.run("main", tick("Entiendo que en modo Alpha"));
    await program.run("main", tick("Acepto vincular un número del negocio"));
    await program.waitFor("main", enabled("button", "Conectar WhatsApp"), "both consents given");
    await program.run("main", click("button", "Conectar WhatsApp"));
    await program.waitFor(
      "main",
      `return !!document.querySelector('[role="img"][aria-label="Código QR"]');`,
      "the QR from the stream",
      20_000,
    );
    await program.waitFor("main", shows("h1", "¡Vinculado!"), "the linked number", 20_000);
    await program.waitFor(
      "main",
      shows("p", "Fonda Rosa ya responde por WhatsApp."),
      "the business named",
    );

    expect(scene.box.requests("POST", "integrations/whatsapp/baileys")).toHaveLength(1);
    const [number] = whatsappControls(scene.box).numbers;
    const configs = await eventually(
      async () => scene.box.requests("PUT", `integrations/whatsapp/${number?.id}/config`),
      (sent) => sent.length > 0,
      "the business data written to the number",
    );
    expect(configs).toHaveLength(1);
    expect(number?.config).toMatchObject({
      business_name: "Fonda Rosa",
      scoped_topics: ["menú", "reservaciones", "horarios", "ubicación"].map((n) => ({ name: n })),
      business_hours_json: { schedule: { sat: ["closed"], sun: ["09:00-18:00"] } },
    });

    await program.run("main", click("button", "Finalizar"));
    await program.waitFor(
      "main",
      `${HELPERS} return !${wizard} && !!byText('[aria-label="Barra lateral"] button', "Mi Negocio");`,
      "the business shell",
    );
    expect(scene.box.requests("POST", "integrations/whatsapp/setup/complete")).toHaveLength(1);
    expect(scene.box.state.businessSetupComplete).toBe(true);
    await eventually(
      async () => openStreams(scene.box),
      (open) => open === 0,
      "no stream left open",
    );
    expect(await pageErrors(program)).toEqual([]);
  });
});
