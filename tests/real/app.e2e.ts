// The real web UI in the real program's WebKitGTK, against the fake box, as a new user meets it.
import { execFileSync } from "node:child_process";
import { afterAll, describe, expect, it } from "vitest";
import { chatLine } from "../fakebox/routes/chat";
import { startProgram, type Program } from "./driver";
import { storedItems, storedSession } from "./keyring";
import { signInAna, typeWhereTheKeyboardIs } from "./page";
import {
  DRIVER,
  HELPERS,
  WINDOWS,
  eventually,
  pageErrors,
  useScene,
  watchStreamedAnswer,
} from "./scene";

const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

const scene = useScene();

/** The stored session's refresh token once it names a live one of that profile's. */
async function storedSessionOf(profileId: string): Promise<{ rt: string; ws: unknown }> {
  const text = await eventually(
    storedSession,
    (stored) => {
      if (stored === null) return false;
      const record = scene.box.state.refreshTokens.get(String(JSON.parse(stored).rt));
      return record?.valid === true && record.profileId === profileId;
    },
    `a stored session of ${profileId}`,
  );
  return JSON.parse(text ?? "") as { rt: string; ws: unknown };
}

describe("the real program", () => {
  let program: Program;

  afterAll(async () => {
    await program?.stop();
  });

  it("loads the three windows' pages with no CSP violation or uncaught error", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    for (const label of WINDOWS)
      await program.waitFor(label, "return document.readyState === 'complete';", "the page loaded");
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Iniciar sesión");`,
      "the kiosk's sign-in",
    );
    expect(await pageErrors(program)).toEqual([]);
  });

  it("signs Ana in with her password, keeps her session and never her password in the Secret Service, and shows the classic chat", async () => {
    await signInAna(program);
    const stored = await storedSessionOf("p-ana");
    expect(Object.keys(stored)).toEqual(["rt", "ws"]);
    expect(stored.ws).toBe(scene.box.state.workspace.id);
    const items = await storedItems();
    expect(items).toEqual([{ label: "Velmora/sesion", secret: JSON.stringify(stored) }]);
    expect(JSON.stringify(items)).not.toContain("admin123");
    await program.run("main", `${HELPERS} byText("button", "Asistente IA").click();`);
    await program.waitFor(
      "main",
      `return !!document.querySelector('textarea[aria-label="Mensaje"]');`,
      "the chat's input",
    );
    // The chat opened with its composer ready: typing needs no click first.
    expect(await typeWhereTheKeyboardIs(program, "Hola")).toBe("Hola");
    expect(await pageErrors(program)).toEqual([]);
  });

  it("streams the answer to a chat message word by word until it ends", async () => {
    const { full, seen } = await watchStreamedAnswer(program, scene.box, "Hola, ¿me oyes?");
    expect(seen.at(-1)).toContain(full);
    const partial = seen.filter((text) => !text.includes(full));
    expect(
      partial.some((text) => text.includes("Una")),
      `partial answers seen: ${JSON.stringify(seen)}`,
    ).toBe(true);
    expect(scene.box.requests("POST", "chat/stream")).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("draws a long table answer whole, parsed in the page's worker while it streams", async () => {
    const rows = Array.from({ length: 600 }, (_, i) => `| ${i} | *${i * 2}* |\n`);
    scene.box.script("POST", "chat/stream", {
      chunks: ["| n | doble |\n| - | - |\n", ...rows].map((content) =>
        chatLine({ type: "text", content }),
      ),
      chunkDelayMs: 2,
    });
    await program.run(
      "main",
      `${HELPERS}
      type(document.querySelector('textarea[aria-label="Mensaje"]'), "Dame la tabla");
      await new Promise((resolve) => setTimeout(resolve));
      document.querySelector('button[aria-label="Enviar"]').click();`,
    );
    await program.waitFor(
      "main",
      `const rows = document.querySelectorAll('[data-testid="messages"] tbody tr');
      return rows.length === 600 && rows[599].textContent === "5991198" &&
        !!document.querySelector('button[aria-label="Enviar"]');`,
      "the whole table",
    );
    // A worker that cannot be fetched, is refused by the policy or fails as it starts reaches the
    // page as an uncaught error (the page then parses on its own and would still draw the table).
    expect(await pageErrors(program)).toEqual([]);
  });

  it("shows a notification the box sends in main and, with main away, on the island's capsule, which brings main back", async () => {
    await scene.box.waitForSocket(1, 30_000);
    const hadFocus = await program.run<boolean>("main", "return document.hasFocus();");
    await program.run(
      "island",
      `window.__realIslandEvents = [];
      window.__VELMORA_EVENTS__.subscribe((event, payload) => window.__realIslandEvents.push({ event, payload }));`,
    );
    const heard = (event: string) =>
      `window.__realIslandEvents.filter((e) => e.event === "${event}").map((e) => e.payload)`;
    const visibleWindows = () =>
      xdotool("search", "--onlyvisible", "--name", "^Velmora$")
        .split("\n")
        .map((id) => id.trim())
        .filter((id) => id !== "");
    // The display's keyboard focus outlives the programs of earlier files: with none on main, main
    // counts as away from its start and going away would tell the island nothing new.
    if (!hadFocus) {
      xdotool("windowfocus", "--sync", visibleWindows()[0]);
      await program.waitFor(
        "island",
        `const seen = ${heard("island:main-visible")}; return seen[seen.length - 1] === true;`,
        "main in front, as the island hears it",
      );
    }
    // Xvfb has no window manager to minimise with: main goes away by an unmap on the display. The
    // stage window has main's title too, so every visible one of that title goes, main surely.
    for (const window of visibleWindows()) xdotool("windowunmap", "--sync", window);
    await program.waitFor(
      "island",
      `const seen = ${heard("island:main-visible")}; return seen[seen.length - 1] === false;`,
      "main away, as the island hears it",
    );

    scene.box.notify({
      type: "task_assigned",
      id: "real-1",
      content: "Aviso de la caja en el programa",
      sender_name: "Velmora",
      created_at: new Date().toISOString(),
      metadata: { deeplink: "chat", actions: ["schedule", "dismiss"], signal_id: "senal-1" },
    });
    await program.waitFor(
      "main",
      `return !![...document.querySelectorAll('[role="status"]')].some((e) => e.textContent.includes("Aviso de la caja en el programa"));`,
      "the notification's toast",
    );
    const capsule = `document.querySelector("[data-island-capsule]")`;
    await program.waitFor(
      "island",
      `return !!${capsule} && ${capsule}.textContent.includes("Nueva tarea");`,
      "the notice on the island's capsule",
    );
    expect(await program.run("island", `return ${heard("island:notify")};`)).toEqual([
      {
        title: "Nueva tarea",
        body: "Aviso de la caja en el programa",
        deeplink: "chat",
        actions: ["schedule", "dismiss"],
        signalId: "senal-1",
      },
    ]);

    await program.run("island", `${capsule}.click(); return true;`);
    await program.waitFor("island", `return !${capsule};`, "the capsule hidden");
    await program.waitFor(
      "main",
      "return document.visibilityState === 'visible';",
      "main back through desktop_show_main",
    );
    await program.waitFor(
      "island",
      `const seen = ${heard("island:main-visible")}; return seen[seen.length - 1] === true;`,
      "main in front again, as the island hears it",
    );
    expect(await pageErrors(program)).toEqual([]);
  });

  it("runs a desktop command through the real bridge and refuses island one it may not call", async () => {
    const call = (args: string) => `
      try {
        return { value: await window.__VELMORA_BRIDGE__.invoke("desktop_set_tray_icon", ${args}) };
      } catch (error) {
        return { error };
      }`;
    const icon = "{ rgba: new Array(64 * 64 * 4).fill(200), width: 64, height: 64 }";
    expect(await program.run("main", call(icon))).toEqual({ value: null });
    expect(await program.run("island", call(icon))).toEqual({
      error: "Command desktop_set_tray_icon not allowed by ACL",
    });
  });

  it("restores the session on a second start without asking and stores the renewed one", async () => {
    const logins = scene.box.requests("POST", "auth/login/admin").length;
    const before = await storedSessionOf("p-ana");
    await program.stop();
    program = await startProgram(DRIVER, scene.profile.environment());
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Asistente IA");`,
      "the classic shell",
    );
    expect(scene.box.requests("POST", "auth/login/admin")).toHaveLength(logins);
    // The box turned the stored token into a new one at the start; only that one may be kept.
    const after = await storedSessionOf("p-ana");
    expect(after.rt).not.toBe(before.rt);
    expect(scene.box.state.refreshTokens.get(before.rt)?.valid).toBe(false);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("switches to Luis with his PIN and the socket reconnects with his token", async () => {
    const nextSocket = scene.box.waitForSocket(scene.box.sockets().length + 1, 30_000);
    await program.run(
      "main",
      `document.querySelector('button[title="Cambiar de perfil"]').click();`,
    );
    const luis = `${HELPERS} const luis = () => byText('[aria-label="Otros perfiles"] button', "Luis");`;
    await program.waitFor(
      "main",
      `${luis} return !!luis() && !luis().disabled;`,
      "Luis among the profiles",
    );
    await program.run("main", `${luis} luis().click();`);
    const pin = `document.querySelector('[role="dialog"] input[inputmode="numeric"]')`;
    await program.waitFor("main", `return !!${pin};`, "the PIN pad");
    await program.run("main", `${HELPERS} type(${pin}, "1234");`);
    await program.run("main", `${pin}.form.requestSubmit();`);
    expect((await nextSocket).profileId).toBe("p-luis");
    await storedSessionOf("p-luis");
    expect(await storedItems()).toHaveLength(1);
    expect(await pageErrors(program)).toEqual([]);
  });

  it("locks back to the kiosk and only then is the stored session gone", async () => {
    const held = await storedSessionOf("p-luis");
    await program.run("main", `${HELPERS} byText("button", "Bloquear").click();`);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Iniciar sesión");`,
      "the kiosk's sign-in",
    );
    await eventually(storedSession, (stored) => stored === null, "the session removed");
    expect(await storedItems()).toEqual([]);
    expect(scene.box.requests("POST", "auth/logout").map((request) => request.body)).toContainEqual(
      {
        refresh_token: held.rt,
      },
    );
  });

  it("reports a page's own uncaught error and CSP violation", async () => {
    await program.run(
      "stage",
      `setTimeout(() => { throw new Error("fallo de prueba"); });
      const refused = document.createElement("script");
      refused.textContent = "window.ranInline = true;";
      document.head.append(refused);`,
    );
    await program.waitFor(
      "stage",
      "return window.__velmoraRealErrors.length >= 2;",
      "the collected errors",
    );
    const errors = await pageErrors(program);
    expect(errors).toEqual([
      expect.stringMatching(/^stage: uncaught: .*fallo de prueba/),
      expect.stringMatching(/^stage: CSP: script-src/),
    ]);
  });
});
