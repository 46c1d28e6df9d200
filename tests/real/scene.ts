// What every scenario of the suite starts from: the test-only program, a profile of private folders
// that no earlier start has touched, and the page-side helpers its scripts use.
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll } from "vitest";
import { chatLine } from "../fakebox/routes/chat";
import type { FakeBox } from "../fakebox/server";
import { startSuiteBox } from "./box";
import type { Program, WindowLabel } from "./driver";
import { forgetSession } from "./keyring";

export const DRIVER = process.env.VELMORA_REAL_DRIVER ?? "";
export const WINDOWS: WindowLabel[] = ["main", "island", "stage"];

// Page-side helpers every script starts with: find by a visible text of its own, type as a user would (React
// listens to the input event, not to the value), click; and the chat's items from a message just
// sent on, that message being the newest holding its text that was not there before it was sent
// (counting on from the items before would not do: a conversation opened a moment ago may still
// be drawing its older messages above). No comments inside: the driver sends a script as one line.
export const HELPERS = `
  const visible = (e) => !!(e.offsetWidth || e.offsetHeight || e.getClientRects().length);
  const ownText = (node, text) => [...node.childNodes].some((c) => c.nodeType === 3 && c.textContent.trim() === text);
  const byText = (selector, text) => [...document.querySelectorAll(selector)]
    .find((e) => visible(e) && [e, ...e.querySelectorAll("*")].some((n) => ownText(n, text)));
  const type = (element, text) => {
    const proto = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(element, text);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const fromSent = (items, before, text) => {
    const all = [...items];
    for (let i = all.length - 1; i >= 0; i -= 1)
      if (!before.has(all[i]) && all[i].textContent.includes(text)) return all.slice(i);
    return [];
  };
`;

export interface Profile {
  /** The program's environment: HOME and the XDG folders inside the profile. */
  environment(): NodeJS.ProcessEnv;
  remove(): void;
}

/** Private HOME and XDG folders, so the web engine's storage starts empty. */
export function freshProfile(): Profile {
  const home = mkdtempSync(join(tmpdir(), "velmora-real-"));
  for (const folder of ["home", "config", "data", "cache"]) mkdirSync(join(home, folder));
  mkdirSync(join(home, "runtime"), { mode: 0o700 });
  return {
    environment: () => ({
      ...process.env,
      HOME: join(home, "home"),
      XDG_RUNTIME_DIR: join(home, "runtime"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      NO_AT_BRIDGE: "1",
    }),
    // The web engine's helper processes outlive the program by a moment and may still be writing
    // their caches here, longer on a loaded machine; a folder one of them still fills is left in
    // the temporary folder rather than failing the scenario that used it.
    remove: () => {
      try {
        rmSync(home, { recursive: true, force: true, maxRetries: 40, retryDelay: 250 });
      } catch (error) {
        console.warn(`left ${home} behind: ${String(error)}`);
      }
    },
  };
}

/** A script that answers whether a visible element of `selector` shows `text` as its own. */
export const shows = (selector: string, text: string) =>
  `${HELPERS} return !!byText(${JSON.stringify(selector)}, ${JSON.stringify(text)});`;
/** A script that clicks the visible element of `selector` that shows `text` as its own. */
export const click = (selector: string, text: string) =>
  `${HELPERS} byText(${JSON.stringify(selector)}, ${JSON.stringify(text)}).click();`;

export async function pageErrors(program: Program): Promise<string[]> {
  const found: string[] = [];
  for (const label of WINDOWS) {
    const errors = await program.run<string[]>(
      label,
      "return window.__velmoraRealErrors ?? ['no collector'];",
    );
    found.push(...errors.map((error) => `${label}: ${error}`));
  }
  return found;
}

/**
 * Scripts a stream of words, sends the question from the chat page's input and gives every
 * different text the answer showed until it held the last word and "Enviar" came back.
 */
export async function watchStreamedAnswer(
  program: Program,
  box: FakeBox,
  question: string,
): Promise<{ full: string; seen: string[] }> {
  const words = ["Una ", "respuesta ", "que ", "llega ", "por ", "palabras."];
  box.script("POST", "chat/stream", {
    chunks: words.map((content) => chatLine({ type: "text", content })),
    chunkDelayMs: 250,
  });
  // Typed, sent and watched in one script, so no step of the stream happens between two looks.
  const seen = await program.run<string[]>(
    "main",
    `${HELPERS}
    type(document.querySelector('textarea[aria-label="Mensaje"]'), ${JSON.stringify(question)});
    await new Promise((resolve) => setTimeout(resolve));
    document.querySelector('button[aria-label="Enviar"]').click();
    const seen = [];
    return await new Promise((resolve) => {
      const look = () => {
        const answer = document.querySelectorAll('[data-testid="messages"] > li')[1];
        const text = answer ? answer.textContent.trim() : "";
        if (text && seen[seen.length - 1] !== text) seen.push(text);
        if (text.includes("palabras.") && document.querySelector('button[aria-label="Enviar"]')) {
          observer.disconnect();
          resolve(seen);
        }
      };
      const observer = new MutationObserver(look);
      observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
      look();
    });`,
  );
  return { full: words.join(""), seen };
}

/**
 * Asks again every 200 ms until `done` holds for an answer, and gives that answer. A read that
 * fails counts as no answer yet: WebKit now and then cannot hand back a script's result ("Unsupported
 * result type") while the page is busy, and a page that is loading again has none; the last failure
 * is in the message when the time is up.
 */
export async function eventually<T>(
  read: () => Promise<T>,
  done: (value: T) => boolean,
  what: string,
  limitMs = 30_000,
): Promise<T> {
  const deadline = Date.now() + limitMs;
  for (;;) {
    let seen: string;
    try {
      const value = await read();
      if (done(value)) return value;
      seen = `last seen ${JSON.stringify(value)}`;
    } catch (error) {
      seen = `last read failed: ${error instanceof Error ? error.message : String(error)}`;
    }
    if (Date.now() > deadline) throw new Error(`${what}: not within ${limitMs} ms; ${seen}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

export interface Scene {
  box: FakeBox;
  profile: Profile;
}

/**
 * One scenario file's box and fresh profile, with no session in the Secret Service before it, so
 * each file starts as a new user's first start does.
 */
export async function openScene(): Promise<Scene> {
  if (!DRIVER) throw new Error("VELMORA_REAL_DRIVER names the test-only program");
  const box = await startSuiteBox();
  const profile = freshProfile();
  await forgetSession();
  return { box, profile };
}

/** Ends what `openScene` began, and the program if one still runs; no session is left behind. */
export async function closeScene(scene: Partial<Scene>, program?: Program): Promise<void> {
  await program?.stop();
  await scene.box?.stop();
  scene.profile?.remove();
  await forgetSession();
}

/**
 * The calling file's scene: opened before its first scenario (so a `beforeAll` the file adds after
 * this call finds it there), ended after its last with the program `program` then gives, if any.
 * Its box and profile are read through it: a scenario may give it a fresh profile.
 */
export function useScene(program?: () => Program | undefined): Scene {
  const scene = {} as Scene;
  beforeAll(async () => {
    Object.assign(scene, await openScene());
  });
  afterAll(() => closeScene(scene, program?.()));
  return scene;
}
