// Page-side steps the figures time: signing Ana in, waiting for the chat to take a message, and
// sending one while watching its answer arrive.
import type { Program } from "./driver";
import { HELPERS } from "./scene";

/** From the kiosk's sign-in to the classic shell, as Ana with her password. */
export async function signInAna(program: Program): Promise<void> {
  await program.waitFor(
    "main",
    `${HELPERS} return !!byText("button", "Iniciar sesión");`,
    "the kiosk's sign-in",
  );
  await program.run("main", `${HELPERS} byText("button", "Iniciar sesión").click();`);
  await program.waitFor("main", `${HELPERS} return !!byText("button", "Ana");`, "the profiles");
  await program.run("main", `${HELPERS} byText("button", "Ana").click();`);
  const password = `document.querySelector('input[aria-label="Contraseña"]')`;
  await program.waitFor("main", `return !!${password};`, "the password");
  await program.run("main", `${HELPERS} type(${password}, "admin123");`);
  await program.waitFor(
    "main",
    `${HELPERS} const b = byText("button", "Entrar"); return !!b && !b.disabled;`,
    "Entrar",
  );
  await program.run("main", `${HELPERS} byText("button", "Entrar").click();`);
  await program.waitFor(
    "main",
    `${HELPERS} return !!byText("button", "Asistente IA");`,
    "the classic shell",
  );
}

/** From the v3 kiosk's sign-in through Entrar, as Ana with her password. */
export async function signInAnaV3(program: Program): Promise<void> {
  await program.run("main", `${HELPERS} byText("button", "Iniciar sesión").click();`);
  await program.waitFor("main", `${HELPERS} return !!byText("button", "Ana");`, "the profiles");
  await program.run("main", `${HELPERS} byText("button", "Ana").click();`);
  const clave = `document.querySelector("#v3-login-clave")`;
  await program.waitFor("main", `return !!${clave};`, "the v3 password");
  await program.run("main", `${HELPERS} type(${clave}, "admin123");`);
  await program.waitFor(
    "main",
    `${HELPERS} const b = byText('button[type="submit"]', "Entrar"); return !!b && !b.disabled;`,
    "Entrar",
  );
  await program.run("main", `${HELPERS} byText('button[type="submit"]', "Entrar").click();`);
}

/**
 * Watches main, from as early as the page can be reached, until the chat takes a message (opening
 * it from the shell's menu as soon as that shows) and answers the page's clock at that moment, in
 * milliseconds since the epoch.
 */
export async function chatUsableAt(program: Program, limitMs = 30_000): Promise<number> {
  const deadline = Date.now() + limitMs;
  // One watcher per document notes the moment; every look only reads it, so a look that is lost
  // with a document the page replaces costs nothing but the next look.
  const look = `${HELPERS}
    if (!window.__velmoraWatch) {
      const input = () => document.querySelector('textarea[aria-label="Mensaje"]');
      let opened = false;
      const check = () => {
        if (input() && !input().disabled) {
          window.__velmoraWatch.at = Date.now();
          observer.disconnect();
          return;
        }
        const chat = byText("button", "Asistente IA");
        if (chat && !input() && !opened) {
          opened = true;
          chat.click();
        }
      };
      const observer = new MutationObserver(check);
      window.__velmoraWatch = { at: 0 };
      observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
      check();
    }
    return window.__velmoraWatch.at;`;
  for (;;) {
    const at = await Promise.race([
      program.run<number>("main", look).catch(() => 0),
      new Promise<number>((resolve) => setTimeout(() => resolve(0), 1_000)),
    ]);
    if (at) return at;
    if (Date.now() > deadline)
      throw new Error(`the chat did not take a message within ${limitMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/**
 * Sends a message in main's chat and answers, on the page's clock, when it was sent, when the
 * answer's first word showed (the line that waits for it shows other text) and when its last
 * word showed.
 */
export async function sendAndWatch(
  program: Program,
  message: string,
  firstWord: string,
  lastWord: string,
): Promise<{ sentAt: number; firstAt: number; endAt: number }> {
  return program.run(
    "main",
    `${HELPERS}
    const items = () => [...document.querySelectorAll('[data-testid="messages"] > li')];
    const before = new Set(items());
    type(document.querySelector('textarea[aria-label="Mensaje"]'), ${JSON.stringify(message)});
    await new Promise((resolve) => setTimeout(resolve));
    const sentAt = Date.now();
    document.querySelector('button[aria-label="Enviar"]').click();
    let firstAt = 0;
    return await new Promise((resolve) => {
      const look = () => {
        const [, answer] = fromSent(items(), before, ${JSON.stringify(message)});
        const text = answer ? answer.textContent.trim() : "";
        if (text.includes(${JSON.stringify(firstWord)}) && !firstAt) firstAt = Date.now();
        if (text.includes(${JSON.stringify(lastWord)}) && document.querySelector('button[aria-label="Enviar"]')) {
          observer.disconnect();
          resolve({ sentAt, firstAt, endAt: Date.now() });
        }
      };
      const observer = new MutationObserver(look);
      observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
      look();
    });`,
  );
}

/**
 * Types into whatever holds main's keyboard, once the chat's composer does, with no click first,
 * and answers what the composer then holds.
 */
export async function typeWhereTheKeyboardIs(program: Program, text: string): Promise<string> {
  await program.waitFor(
    "main",
    `return document.activeElement?.getAttribute("aria-label") === "Mensaje";`,
    "the composer holding the keyboard",
  );
  await program.run("main", `${HELPERS} type(document.activeElement, ${JSON.stringify(text)});`);
  return program.run<string>(
    "main",
    `return document.querySelector('textarea[aria-label="Mensaje"]').value;`,
  );
}
