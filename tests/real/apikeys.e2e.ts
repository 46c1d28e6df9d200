// An API key in the real program's WebKitGTK, in the v3 design: Ana opens "API de Velmora" in
// "Conexiones", makes a key from a preset (after one refused password, which leaves the field
// empty), copies it to the system clipboard and, once she says she saved it, the key is in neither
// the page nor its storage.
import { describe, expect, it } from "vitest";
import { apiKeyControls } from "../fakebox/routes/apiKeys";
import { startProgram, type Program } from "./driver";
import { DRIVER, HELPERS, click, eventually, pageErrors, shows, useScene } from "./scene";

let program: Program;

const scene = useScene(() => program);

// The form's fields are named by their labels.
const field = (label: string) =>
  `document.getElementById([...document.querySelectorAll("label")].find((l) => l.textContent.trim() === ${JSON.stringify(label)})?.htmlFor ?? "")`;
const shownKey = `[...document.querySelectorAll(".cf-mono")].map((e) => e.textContent).find((t) => /^vlm_[0-9a-f]{36}$/.test(t)) ?? ""`;

describe("an API key in the real program", () => {
  it("is made from a preset, copied to the system clipboard and then gone from the page", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await program.waitFor("main", shows("button", "Iniciar sesión"), "the kiosk");
    await program.run(
      "main",
      `localStorage.setItem("ui_v3", "1"); setTimeout(() => location.reload());`,
    );
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("p", "Espacio de") && !!byText("button", "Iniciar sesión");`,
      "the v3 kiosk",
    );
    await program.run("main", click("button", "Iniciar sesión"));
    await program.waitFor("main", shows("button", "Ana"), "the profiles");
    await program.run("main", click("button", "Ana"));
    const clave = `document.querySelector("#v3-login-clave")`;
    await program.waitFor("main", `return !!${clave};`, "the v3 password");
    await program.run("main", `${HELPERS} type(${clave}, "admin123");`);
    await program.waitFor(
      "main",
      `${HELPERS} const b = byText('button[type="submit"]', "Entrar"); return !!b && !b.disabled;`,
      "Entrar",
    );
    await program.run("main", click('button[type="submit"]', "Entrar"));
    const conexiones = `byText('[aria-label="Navegación"] button', "Conexiones")`;
    await program.waitFor("main", `${HELPERS} return !!${conexiones};`, "the v3 shell");
    await program.run("main", `${HELPERS} ${conexiones}.click();`);
    await program.waitFor("main", shows('[role="tab"]', "API de Velmora"), "the API tab");
    await program.run("main", click('[role="tab"]', "API de Velmora"));
    await program.waitFor("main", shows("button", "Crear llave"), "the keys");
    await program.run("main", click("button", "Crear llave"));
    await program.waitFor("main", `return !!${field("Para qué programa es")};`, "the form");
    await program.waitFor("main", shows('[role="group"] button', "Asistente"), "the presets");
    await program.run(
      "main",
      `${HELPERS} type(${field("Para qué programa es")}, "Mi terminal");
       byText('[role="group"] button', "Asistente").click();`,
    );
    await program.waitFor(
      "main",
      shows("p", "Podrá conversar y ver tus cosas."),
      "the preset's summary",
    );

    await program.run("main", `${HELPERS} type(${field("Tu clave")}, "no-es");`);
    await program.run("main", click("button", "Crear llave"));
    await program.waitFor(
      "main",
      `return document.body.innerText.includes("Esa no es tu clave");`,
      "the refusal",
    );
    expect(await program.run<string>("main", `return ${field("Tu clave")}.value;`)).toBe("");

    await program.run("main", `${HELPERS} type(${field("Tu clave")}, "admin123");`);
    await program.run("main", click("button", "Crear llave"));
    await program.waitFor("main", `return ${shownKey} !== "";`, "the key shown once");
    const key = await program.run<string>("main", `return ${shownKey};`);
    const made = apiKeyControls(scene.box).keys.find((k) => k.name === "Mi terminal");
    expect(key).toBe(made?.secret);
    expect(made?.scopes).toEqual(["chat", "tools:read"]);
    expect(scene.box.requests("POST", "api-keys").map((r) => r.body)).toEqual([
      { name: "Mi terminal", scopes: ["chat", "tools:read"], credential: "no-es" },
      { name: "Mi terminal", scopes: ["chat", "tools:read"], credential: "admin123" },
    ]);

    await program.run("main", click("button", "Copiar"));
    await program.waitFor(
      "main",
      `return document.body.innerText.includes("Copié la llave");`,
      "the copy",
    );
    const clipboard = await program.run<string>(
      "main",
      `return await window.__VELMORA_BRIDGE__.invoke("desktop_read_clipboard", {});`,
    );
    expect(clipboard).toBe(key);

    await program.run("main", click("button", "Ya la guardé"));
    await program.waitFor(
      "main",
      `return !!document.querySelector('[aria-label="Llave Mi terminal"]');`,
      "the new key in the list",
    );
    const traces = await eventually(
      () =>
        program.run<boolean[]>(
          "main",
          `const key = ${JSON.stringify(key)};
           const stored = [localStorage, sessionStorage].flatMap((s) => Object.keys(s).map((k) => s.getItem(k) ?? ""));
           return [document.documentElement.outerHTML.includes(key), stored.some((v) => v.includes(key))];`,
        ),
      (seen) => seen.every((found) => !found),
      "the key gone from the page and its storage",
    );
    expect(traces).toEqual([false, false]);
    expect(await pageErrors(program)).toEqual([]);
  });
});
