// Telegram in the real program's WebKitGTK: Ana registers a bot in "Integraciones", asks for a
// link code, copies the command to the system clipboard, and the automatic verify links her
// account once, on the box's third verify.
import { describe, expect, it } from "vitest";
import { startProgram, type Program } from "./driver";
import { signInAna } from "./page";
import { DRIVER, HELPERS, click, eventually, pageErrors, shows, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

const TOKEN = "123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsawq";

describe("Telegram in the real program", () => {
  it("registers a bot, copies the link command and links the account on the third verify", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInAna(program);
    await program.run("main", click("button", "Integraciones"));
    await program.waitFor("main", shows("button", "Telegram"), "the integrations page");
    await program.run("main", click("nav button", "Telegram"));
    await program.waitFor("main", shows("button", "Añadir mi primer bot"), "the empty bot list");
    await program.run("main", click("button", "Añadir mi primer bot"));
    const token = `document.querySelector('input[placeholder^="123456789:"]')`;
    await program.waitFor("main", `return !!${token};`, "the bot form");
    await program.run(
      "main",
      `${HELPERS} type([...document.querySelectorAll("label")].find((l) => l.textContent.startsWith("Nombre del bot")).querySelector("input"), "Casa");
       type(${token}, ${JSON.stringify(TOKEN)});`,
    );
    await program.waitFor(
      "main",
      shows("span", "Formato correcto — listo para verificar"),
      "the token's form line",
    );
    await program.run("main", click("button", "Verificar y guardar"));
    await program.waitFor("main", shows("span", "@casa_bot"), "the registered bot");
    expect(scene.box.requests("POST", "bots/telegram")[0]?.body).toEqual({
      name: "Casa",
      token: TOKEN,
    });

    await program.run("main", click("button", "Generar código de conexión"));
    await program.waitFor("main", shows("p", "Código de conexión activo"), "the code view");
    const command = await program.run<string>(
      "main",
      `return [...document.querySelectorAll("code")].map((c) => c.textContent).find((t) => t.startsWith("/vincular ")) ?? "";`,
    );
    expect(command).toMatch(/^\/vincular \d+$/);
    await program.run("main", click("button", "Copiar"));
    await program.waitFor("main", shows("button", "Copiado"), "the copy's answer");
    const clipboard = await program.run<string>(
      "main",
      `return await window.__VELMORA_BRIDGE__.invoke("desktop_read_clipboard", {});`,
    );
    expect(clipboard).toBe(command);

    await program.waitFor("main", shows("p", "Cuenta conectada"), "the linked account", 30_000);
    expect(scene.box.requests("POST", "auth/telegram/verify")).toHaveLength(3);
    // The view closed once: nothing verifies any more.
    await new Promise((resolve) => setTimeout(resolve, 3_500));
    expect(scene.box.requests("POST", "auth/telegram/verify")).toHaveLength(3);
    await eventually(
      async () => program.run<boolean>("main", shows("span", "· vía @casa_bot")),
      (seen) => seen,
      "the account's bot",
    );
    expect(await pageErrors(program)).toEqual([]);
  });
});
