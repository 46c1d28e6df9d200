// A long session of the real program against the fake box, signed in as Ana in the classic design,
// under a steady load with faults on the way, and the table it ends with. The load: a chat message
// every 2 s with a streamed answer of 1 to 5 KB, a notification every second, a burst of 200
// desktop calls from main every 10 s (and two that island is refused), a tab change every 5 s and a
// switch to Luis and back every 5 minutes, and a spoken turn from the talk hotkey every minute,
// spoken into the suite's sound server. The faults, each once per 10 minutes (once in a run
// shorter than that): the box gone for 20 s, the socket closed with 4001, an answer cut half way
// and main's web process killed. It fails on a lost message, a mismatch with what the box holds, a
// page error, a page that stays offline or a session that does not come back; memory and times are
// only measured and printed, since the machines are shared.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect } from "vitest";
import { bareNotification, hugeNotification } from "../fakebox/faults";
import { voiceControls } from "../fakebox/routes/voice";
import type { FakeBox, SocketRecord } from "../fakebox/server";
import { planAnswers, type Answers } from "./answers";
import type { Program, WindowLabel } from "./driver";
import { boxOutage, killWebProcess, refuseSocketToken, webProcessOf } from "./faults";
import { sayOneTurn } from "./microphone";
import { memoryOf } from "./processes";
import { HELPERS, WINDOWS } from "./scene";

const MINUTE = 60_000;
const CHAT_EVERY_MS = 2_000;
const NOTIFY_EVERY_MS = 1_000;
const BURST_EVERY_MS = 10_000;
const TAB_EVERY_MS = 5_000;
const SPEAK_EVERY_MS = MINUTE;
/** The spoken turns' answers are planned past the typed ones, so no two share a text. */
const SPOKEN_PLAN_FROM = 100_000;
const SAMPLE_EVERY_MS = 30_000;
const HARVEST_EVERY_MS = 10_000;
const OUTAGE_MS = 20_000;
const BURST_CALLS = 200;
const BURST_IN_FLIGHT = 10;
const ANSWER_LIMIT_MS = 20_000;
const BACK_LIMIT_MS = 60_000;
/** A notification must reach the page when its socket stayed open this long after it was sent. */
const DELIVERY_MARGIN_MS = 3_000;

const ANA = "p-ana";
const LUIS = "p-luis";
const CONNECTION_ERROR = "Error al conectar con el servidor";
const NOTE_TEXT = "Lista de la compra: pan, café y ñoquis.\n";

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export interface SoakOptions {
  minutes: number;
  /** Where the table is written besides the console, if anywhere. */
  tableFile?: string;
}

interface StoredMessage {
  role: "user" | "assistant";
  content: string;
}

/** A message the box must hold: its content, or for a cut answer any of the parts it may keep. */
interface ExpectedMessage extends StoredMessage {
  partials?: string[];
}

interface MemorySample {
  at: number;
  processes: { role: string; pid: number; pssKiB: number; dirtyKiB: number }[];
  pages: Partial<Record<WindowLabel, PageCounts | null>>;
}

interface PageCounts {
  nodes: number;
  listeners: number;
  timeouts: number;
  intervals: number;
  /** The kinds of listener most added and not removed: "Window:resize" and the like. */
  kinds: [string, number][];
}

/**
 * Counts a page keeps of itself from the moment this runs: elements in the document, event
 * listeners added and not removed (nor gone with their target), timeouts pending and intervals
 * running, the listeners also by the target's kind and the event, so a count that grows names what
 * adds it. What grows here while the session stays the same is what holds memory. (No comments
 * inside: the driver sends a script as one line.)
 */
const COUNTER = `if (!window.__soakCounts) {
  const byTarget = new WeakMap();
  const kinds = new Map();
  const count = (kind, n) => kinds.set(kind, (kinds.get(kind) || 0) + n);
  const gone = new FinalizationRegistry((held) => {
    for (const [kind, n] of held) {
      count(kind, -n);
      live -= n;
    }
  });
  let live = 0;
  const proto = EventTarget.prototype;
  const add = proto.addEventListener;
  const remove = proto.removeEventListener;
  const key = (type, options) => type + (options === true || (options && options.capture) ? "/capture" : "");
  proto.addEventListener = function (type, listener, options) {
    if (listener && !(options && typeof options === "object" && (options.once || options.signal))) {
      let entry = byTarget.get(this);
      if (!entry) {
        entry = { keys: new Map(), held: new Map() };
        byTarget.set(this, entry);
        gone.register(this, entry.held);
      }
      const k = key(type, options);
      let set = entry.keys.get(k);
      if (!set) entry.keys.set(k, (set = new Set()));
      if (!set.has(listener)) {
        set.add(listener);
        const kind = (this.constructor && this.constructor.name) + ":" + k;
        entry.held.set(kind, (entry.held.get(kind) || 0) + 1);
        count(kind, 1);
        live += 1;
      }
    }
    return add.call(this, type, listener, options);
  };
  proto.removeEventListener = function (type, listener, options) {
    const entry = byTarget.get(this);
    const set = entry && entry.keys.get(key(type, options));
    if (set && set.delete(listener)) {
      const kind = (this.constructor && this.constructor.name) + ":" + key(type, options);
      entry.held.set(kind, entry.held.get(kind) - 1);
      count(kind, -1);
      live -= 1;
    }
    return remove.call(this, type, listener, options);
  };
  const timeouts = new Set();
  const intervals = new Set();
  const setT = window.setTimeout, clearT = window.clearTimeout;
  const setI = window.setInterval, clearI = window.clearInterval;
  window.setTimeout = function (callback, ms, ...rest) {
    const id = setT.call(window, (...args) => {
      timeouts.delete(id);
      if (typeof callback === "function") callback(...args);
    }, ms, ...rest);
    timeouts.add(id);
    return id;
  };
  window.setInterval = function (callback, ms, ...rest) {
    const id = setI.call(window, callback, ms, ...rest);
    intervals.add(id);
    return id;
  };
  window.clearTimeout = function (id) {
    timeouts.delete(id);
    intervals.delete(id);
    return clearT.call(window, id);
  };
  window.clearInterval = function (id) {
    timeouts.delete(id);
    intervals.delete(id);
    return clearI.call(window, id);
  };
  window.__soakCounts = () => ({
    nodes: document.getElementsByTagName("*").length,
    listeners: live,
    timeouts: timeouts.size,
    intervals: intervals.size,
    kinds: [...kinds].filter(([, n]) => n > 0).sort((a, b) => b[1] - a[1]).slice(0, 6),
  });
}`;

interface FaultRecord {
  name: string;
  at: number;
  detail: string;
}

interface SentNotification {
  n: number;
  at: number;
  to: SocketRecord[];
}

/** The steps of the session: which fault comes when, in each block of at most 10 minutes. */
function agendaFor(minutes: number) {
  const total = minutes * MINUTE;
  const block = Math.min(10 * MINUTE, total);
  const switchEvery = Math.min(5 * MINUTE, total / 2);
  const steps: { at: number; name: Step }[] = [];
  for (let start = 0; start + block <= total + 1; start += block) {
    steps.push({ at: start + 0.15 * block, name: "outage" });
    steps.push({ at: start + 0.25 * block, name: "bad notifications" });
    steps.push({ at: start + 0.35 * block, name: "socket 4001" });
    steps.push({ at: start + 0.55 * block, name: "cut answer" });
    steps.push({ at: start + 0.75 * block, name: "kill main's web process" });
  }
  for (let at = switchEvery; at < total; at += switchEvery) steps.push({ at, name: "switch" });
  return steps.sort((a, b) => a.at - b.at);
}

type Step =
  | "outage"
  | "bad notifications"
  | "socket 4001"
  | "cut answer"
  | "kill main's web process"
  | "switch";

const quantile = (sorted: number[], q: number) =>
  sorted.length === 0 ? NaN : sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

/**
 * The growth per hour common to a process's lives (a killed page's process and the one after it
 * are two lives with one slope and an intercept each): least squares within each life, pooled.
 */
export function pooledSlopePerHour(lives: { at: number; value: number }[][]): number {
  let cross = 0;
  let spread = 0;
  for (const life of lives) {
    if (life.length < 2) continue;
    const meanT = life.reduce((s, p) => s + p.at, 0) / life.length;
    const meanV = life.reduce((s, p) => s + p.value, 0) / life.length;
    for (const p of life) {
      cross += (p.at - meanT) * (p.value - meanV);
      spread += (p.at - meanT) ** 2;
    }
  }
  return spread === 0 ? NaN : (cross / spread) * 3_600_000;
}

export async function runSoak(
  program: Program,
  box: FakeBox,
  options: SoakOptions,
): Promise<string> {
  // A failing script says which one it was: the driver's own error names only the window.
  const run = <T = unknown>(label: WindowLabel, script: string) =>
    program.run<T>(label, script).catch((error: Error) => {
      const shown = script.replace(/\s+/g, " ").slice(0, 240);
      throw new Error(`running ${shown}\n${error.message}`);
    });
  const total = options.minutes * MINUTE;
  const warmUp = Math.min(5 * MINUTE, total / 3);
  const bucket = Math.min(5 * MINUTE, total / 3);
  const answers: Answers = planAnswers(box);
  const ledger: ExpectedMessage[] = [];
  const conversationIds = new Set<string>();
  const faults: FaultRecord[] = [];
  const errors: string[] = [];
  const bridgeTimes: { at: number; ms: number }[] = [];
  const answerTimes: number[] = [];
  /** From a spoken question's end to its upload, ms. */
  const spokenTimes: number[] = [];
  const inputWaits: number[] = [];
  const samples: MemorySample[] = [];
  const sent: SentNotification[] = [];
  const shownNotices = new Set<number>();
  const roles = new Map<number, string>();
  let sentMessages = 0;
  let completed = 0;
  let cutAnswers = 0;
  let offlineAnswers = 0;
  let hugeShown = 0;
  let tabChanges = 0;
  const chatClickedAgain: string[] = [];
  let switches = 0;
  let bursts = 0;
  let refusedInIsland = 0;
  let notified = 0;
  let lastCompletedWord: string | null = null;
  let mustSendBeforeLeaving = false;
  const startedAt = Date.now();
  const since = () => Date.now() - startedAt;
  let failure: unknown = null;

  const rolesNow = async () => {
    roles.clear();
    roles.set(program.pid, "program");
    for (const label of WINDOWS) roles.set(await webProcessOf(program, label), `web ${label}`);
  };

  const sample = () => {
    const processes = memoryOf(program.pid).map((p) => ({
      role: roles.get(p.pid) ?? p.name,
      pid: p.pid,
      pssKiB: p.pssKiB,
      dirtyKiB: p.dirtyKiB,
    }));
    const taken: MemorySample = { at: since(), processes, pages: {} };
    samples.push(taken);
    // Read beside the load's own scripts; a page that is loading again has none to give.
    for (const label of WINDOWS)
      void program
        .run<PageCounts | null>(label, "return window.__soakCounts ? window.__soakCounts() : null;")
        .catch(() => null)
        .then((counts) => (taken.pages[label] = counts));
  };

  // --- what the box holds against what the session sent -------------------------------------------

  const held = (): StoredMessage[] =>
    box.state.conversations
      .filter((c) => c.profileId === ANA && c.kind === "normal")
      .flatMap((c) => c.messages.map(({ role, content }) => ({ role, content })));

  const mismatch = (stored: StoredMessage[]): string | null => {
    for (let i = 0; i < Math.max(stored.length, ledger.length); i += 1) {
      const a = stored[i];
      const b = ledger[i];
      const same = b?.partials ? b.partials.includes(a?.content ?? "") : a?.content === b?.content;
      if (a?.role !== b?.role || !same)
        return (
          `message ${i + 1} of ${ledger.length} sent, ${stored.length} held: the box holds ` +
          `${a ? `${a.role} "${a.content.slice(0, 60)}…" (${a.content.length} characters)` : "nothing"}, ` +
          `the session sent ${b ? `${b.role} "${b.content.slice(0, 60)}…" (${b.content.length} characters)` : "nothing"}`
        );
    }
    return null;
  };

  /** Waits until the box holds exactly what the session sent, in order. */
  const boxHoldsAll = async (what: string) => {
    const deadline = Date.now() + 20_000;
    for (;;) {
      const wrong = mismatch(held());
      if (wrong === null) break;
      if (Date.now() > deadline)
        throw new Error(`${what}: the box does not hold what was sent: ${wrong}`);
      await sleep(200);
    }
    const open = await run<string | null>(
      "main",
      `return localStorage.getItem("ai_active_chat_id");`,
    );
    if (open && /^[0-9a-f-]{36}$/.test(open)) conversationIds.add(open);
  };

  // --- the page's errors and what the island was told ----------------------------------------------

  const harvest = async (labels: readonly WindowLabel[] = WINDOWS) => {
    for (const label of labels) {
      await run(label, COUNTER);
      const found = await run<string[]>(
        label,
        "return window.__velmoraRealErrors ? window.__velmoraRealErrors.splice(0) : ['no collector'];",
      );
      errors.push(...found.map((error) => `${label}, ${Math.round(since() / 1000)} s: ${error}`));
    }
    const notices = await run<{ n: number | null; length: number }[]>(
      "island",
      `if (!window.__soakNotices) {
        window.__soakNotices = [];
        window.__VELMORA_EVENTS__.subscribe((event, payload) => {
          if (event !== "island:notify") return;
          const body = payload && typeof payload.body === "string" ? payload.body : "";
          const found = /^Aviso (\\d+) /.exec(body);
          window.__soakNotices.push({ n: found ? Number(found[1]) : null, length: body.length });
        });
      }
      return window.__soakNotices.splice(0);`,
    );
    for (const notice of notices) if (notice.n !== null) shownNotices.add(notice.n);
  };

  // --- the load --------------------------------------------------------------------------------

  const notify = () => {
    notified += 1;
    const n = notified;
    const to = box.sockets().filter((s) => s.open);
    sent.push({ n, at: Date.now(), to });
    box.notify({
      type: "info",
      id: `soak-${n}`,
      content: `Aviso ${n} de la sesión larga`,
      sender_name: "Velmora",
      created_at: new Date().toISOString(),
    });
  };

  type Outcome = {
    state: string;
    firstMs: number;
    endMs: number;
    shown: string[];
    waited?: number;
  };

  const sendScript = (question: string, firstWord: string, lastWord: string) => `${HELPERS}
    const items = () => document.querySelectorAll('[data-testid="messages"] > li');
    const input = document.querySelector('textarea[aria-label="Mensaje"]');
    const waitedFrom = performance.now();
    while (input && input.disabled && performance.now() - waitedFrom < 10000)
      await new Promise((resolve) => setTimeout(resolve, 50));
    const waited = performance.now() - waitedFrom;
    if (!input || input.disabled)
      return { state: input ? "input disabled" : "no input", firstMs: -1, endMs: -1, shown: [input ? input.placeholder : document.body.innerText.slice(0, 300)] };
    const before = new Set(items());
    type(input, ${JSON.stringify(question)});
    await new Promise((resolve) => setTimeout(resolve));
    const send = document.querySelector('button[aria-label="Enviar"]');
    if (!send || send.disabled) return { state: "no send button", firstMs: -1, endMs: -1, shown: [] };
    const sentAt = performance.now();
    send.click();
    return await new Promise((resolve) => {
      let firstAt = 0;
      const finish = (state) => {
        observer.disconnect();
        clearTimeout(timer);
        const sent = fromSent(items(), before, ${JSON.stringify(question)});
        const shown = (sent.length > 0 ? sent : [...items()].filter((li) => !before.has(li))).map((li) => li.textContent.slice(0, 120));
        if (state === "timeout") shown.push(document.querySelector('button[aria-label="Enviar"]') ? "(idle)" : "(still answering)");
        resolve({ state, firstMs: firstAt ? firstAt - sentAt : -1, endMs: performance.now() - sentAt, shown, waited });
      };
      const look = () => {
        const added = fromSent(items(), before, ${JSON.stringify(question)});
        const answer = added[1] ? added[1].textContent : "";
        if (!firstAt && answer.includes(${JSON.stringify(firstWord)})) firstAt = performance.now();
        const idle = !!document.querySelector('button[aria-label="Enviar"]');
        if (!idle) return;
        if (added.some((li) => li.textContent.includes(${JSON.stringify(CONNECTION_ERROR)}))) finish("error");
        else if (answer.includes(${JSON.stringify(lastWord)})) finish("complete");
      };
      const observer = new MutationObserver(look);
      const timer = setTimeout(() => finish("timeout"), ${ANSWER_LIMIT_MS});
      observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
      look();
    });`;

  /**
   * One turn spoken to the assistant with the talk hotkey, its answer streamed through the bar to
   * its end. The box hears the question it is told, and answers it as planned.
   */
  const spokenTurn = async () => {
    const question = `Pregunta hablada ${spokenTimes.length + 1}`;
    answers.plan(question, SPOKEN_PLAN_FROM + spokenTimes.length);
    voiceControls(box).engineReplies.recording.push({ status: 200, body: { text: question } });
    spokenTimes.push(await sayOneTurn(program, box));
    await program.waitFor(
      "main",
      `const s = window.__velmoraBar; return s[s.length - 1] === "gone" && s.includes("speaking");`,
      `the answer to ${question} through the voice bar`,
      ANSWER_LIMIT_MS,
    );
  };

  /** One chat message: answered in full, cut half way, or sent while the box is gone. */
  const chat = async (kind: "whole" | "cut" | "offline" = "whole") => {
    sentMessages += 1;
    const n = sentMessages;
    const question = `Pregunta ${n} de la sesión larga`;
    const plan = answers.plan(question, n, { cut: kind === "cut", badLines: n % 10 === 0 });
    const outcome = await run<Outcome>("main", sendScript(question, plan.firstWord, plan.lastWord));
    const seen = `${question}: ${outcome.state}, the page shows ${JSON.stringify(outcome.shown)}`;
    if (["no input", "input disabled", "no send button"].includes(outcome.state))
      throw new Error(
        `the chat took no message at ${Math.round(since() / 1000)} s: ${seen}\n--- the program's log ---\n${program.log()}`,
      );
    if ((outcome.waited ?? 0) > 100) inputWaits.push(outcome.waited ?? 0);
    ledger.push({ role: "user", content: question });
    if (kind === "whole") {
      if (outcome.state !== "complete") throw new Error(`an answer was lost: ${seen}`);
      ledger.push({ role: "assistant", content: plan.text });
      completed += 1;
      answerTimes.push(outcome.endMs);
      lastCompletedWord = plan.lastWord;
      mustSendBeforeLeaving = false;
      return;
    }
    // The page keeps what arrived before the cut and says the connection failed; the question of
    // a message the box never got stays on the page and goes to the box with the next answer.
    expect(outcome.state, seen).toBe("error");
    if (kind === "cut") {
      expect(outcome.shown, seen).toHaveLength(3);
      ledger.push({
        role: "assistant",
        content: plan.partials.at(-1) ?? "",
        partials: plan.partials,
      });
      cutAnswers += 1;
    } else {
      expect(outcome.shown, seen).toHaveLength(2);
      offlineAnswers += 1;
    }
    mustSendBeforeLeaving = true;
  };

  const callsScript = (calls: [string, unknown, unknown?][], count: number, inFlight: number) => `
    const calls = ${JSON.stringify(calls)};
    const times = [];
    const failures = [];
    let next = 0;
    const worker = async () => {
      while (next < ${count}) {
        const [name, args, expected] = calls[next++ % calls.length];
        const start = performance.now();
        try {
          const value = await window.__VELMORA_BRIDGE__.invoke(name, args);
          if (expected !== undefined && JSON.stringify(value) !== JSON.stringify(expected))
            failures.push(name + ": answered " + JSON.stringify(value).slice(0, 80));
        } catch (error) {
          failures.push(name + ": " + String(error));
        }
        times.push(performance.now() - start);
      }
    };
    await Promise.all(Array.from({ length: ${inFlight} }, worker));
    return { times, failures: failures.slice(0, 5), failed: failures.length };`;

  const folder = mkdtempSync(join(tmpdir(), "velmora-soak-"));
  const note = join(folder, "nota.txt");
  writeFileSync(note, NOTE_TEXT);

  const burst = async () => {
    const tiny = { rgba: new Array(16 * 16 * 4).fill(120), width: 16, height: 16 };
    const { times, failures, failed } = await run<{
      times: number[];
      failures: string[];
      failed: number;
    }>(
      "main",
      callsScript(
        [
          ["desktop_get_autostart", {}],
          ["desktop_is_context_menu_registered", {}],
          ["desktop_take_pending_file", {}],
          ["desktop_read_text_file", { path: note }, NOTE_TEXT],
          ["desktop_set_tray_icon", tiny],
        ],
        BURST_CALLS,
        BURST_IN_FLIGHT,
      ),
    );
    if (failed > 0)
      throw new Error(`${failed} of main's desktop calls failed: ${failures.join("; ")}`);
    const at = since();
    for (const ms of times) bridgeTimes.push({ at, ms });
    const refused = await run<{ failures: string[]; failed: number }>(
      "island",
      callsScript(
        [
          ["desktop_set_tray_icon", tiny],
          ["desktop_read_text_file", { path: "/etc/hostname" }],
        ],
        2,
        2,
      ),
    );
    expect(refused.failures.sort()).toEqual([
      "desktop_read_text_file: Command desktop_read_text_file not allowed by ACL",
      "desktop_set_tray_icon: Command desktop_set_tray_icon not allowed by ACL",
    ]);
    refusedInIsland += refused.failed;
    bursts += 1;
  };

  /**
   * Opens the chat tab and waits for the conversation to show what the box holds of it. A page
   * just loaded again after a kill has once been seen back on the landing after the click; a user
   * would click again, so the soak does too, and counts it in its table with what the page showed.
   */
  const backToChat = async () => {
    const last = lastCompletedWord;
    const chatShown = `const input = document.querySelector('textarea[aria-label="Mensaje"]');
      if (!input || input.disabled || !document.querySelector('button[aria-label="Enviar"]')) return false;
      ${last === null ? "return true;" : `return [...document.querySelectorAll('[data-testid="messages"] > li')].some((li) => li.textContent.includes(${JSON.stringify(last)}));`}`;
    for (let attempt = 1; ; attempt += 1) {
      await run("main", `${HELPERS} byText("button", "Asistente IA").click();`);
      const final = attempt === 3;
      try {
        await program.waitFor(
          "main",
          chatShown,
          "the chat with its conversation loaded again",
          final ? undefined : 10_000,
        );
        return;
      } catch (error) {
        if (final) throw error;
        const shown = await run<string>("main", "return document.body.innerText.slice(0, 80);");
        chatClickedAgain.push(`${clock(since())}: ${shown.replace(/\s+/g, " ")}`);
      }
    }
  };

  // The tabs the shell shows now, the chat's aside; a tab the sidebar does not show is a fault. A
  // tab is the first button of its item: the current tab's skip link follows it.
  const changeTab = async () => {
    await boxHoldsAll("before a tab change");
    const { tabs, shown } = await run<{ tabs: string[]; shown: string }>(
      "main",
      `${HELPERS}
      const tabs = [...document.querySelectorAll('nav[aria-label="Navegación"] li > button:first-child')]
        .filter((b) => visible(b)).map((b) => b.textContent.trim());
      return { tabs, shown: document.body.innerText.slice(0, 300) };`,
    );
    const elsewhere = tabs.filter((tab) => tab !== "Asistente IA");
    if (elsewhere.length === 0 || !tabs.includes("Asistente IA"))
      throw new Error(`no tabs to change to at ${clock(since())}; the page shows: ${shown}`);
    const tab = elsewhere[tabChanges % elsewhere.length];
    tabChanges += 1;
    await run(
      "main",
      `${HELPERS} byText('nav[aria-label="Navegación"] button', ${JSON.stringify(tab)}).click();`,
    );
    await program.waitFor(
      "main",
      `${HELPERS} const b = byText('nav[aria-label="Navegación"] button', ${JSON.stringify(tab)}); return !!b && b.getAttribute("aria-current") === "page";`,
      `the tab ${tab}`,
    );
    await backToChat();
  };

  // --- faults and switches --------------------------------------------------------------------

  const signedInShell = `${HELPERS} return !!byText("button", "Asistente IA");`;

  const switchProfile = async (name: "Luis" | "Ana", profileId: string) => {
    const nextSocket = box.waitForSocket(box.sockets().length + 1, BACK_LIMIT_MS);
    await run("main", `document.querySelector('button[title="Cambiar de perfil"]').click();`);
    const target = `${HELPERS} const target = () => byText('[aria-label="Otros perfiles"] button', ${JSON.stringify(name)});`;
    await program.waitFor(
      "main",
      `${target} return !!target() && !target().disabled;`,
      `${name} among the profiles`,
    );
    await run("main", `${target} target().click();`);
    if (name === "Luis") {
      const pin = `document.querySelector('[role="dialog"] input[inputmode="numeric"]')`;
      await program.waitFor("main", `return !!${pin};`, "the PIN pad");
      await run("main", `${HELPERS} type(${pin}, "1234"); ${pin}.form.requestSubmit();`);
    } else {
      const password = `document.querySelector('[role="dialog"] input[aria-label="Contraseña"]')`;
      await program.waitFor("main", `return !!${password};`, "the password");
      await run("main", `${HELPERS} type(${password}, "admin123");`);
      await program.waitFor(
        "main",
        `return !!${password} && !${password}.form.querySelector('button[type="submit"]').disabled;`,
        "Continuar",
      );
      await run("main", `${password}.form.requestSubmit();`);
    }
    const socket = await nextSocket;
    expect(socket.profileId, `the socket after the switch to ${name}`).toBe(profileId);
    await program.waitFor(
      "main",
      `${HELPERS} return !document.querySelector('[role="dialog"]') && !!byText('button[title="Cambiar de perfil"] *', ${JSON.stringify(name)});`,
      `the shell of ${name}`,
    );
  };

  const step = async (name: Step) => {
    const at = since();
    const record = (detail: string) => faults.push({ name, at, detail });
    switch (name) {
      case "outage": {
        await boxHoldsAll("before the outage");
        const { socketBackMs, socket } = await boxOutage(box, OUTAGE_MS, async () => {
          await sleep(1_000);
          await chat("offline");
        });
        expect(socket.profileId).toBe(ANA);
        // Back means a message answered in full, the one the box missed going with it.
        await chat("whole");
        record(`socket back ${(socketBackMs / 1000).toFixed(1)} s after the box`);
        return;
      }
      case "bad notifications": {
        await boxHoldsAll("before the bad notifications");
        box.notify(bareNotification());
        const huge = hugeNotification(`soak-huge-${at}`);
        box.notify(huge);
        // Shown as any other: cut to 197 characters and "...".
        const shownText = `${huge.content.slice(0, 197)}...`;
        await program.waitFor(
          "main",
          `return [...document.querySelectorAll('[role="status"]')].some((e) => e.textContent.includes(${JSON.stringify(shownText)}));`,
          "the huge notification's toast",
        );
        hugeShown += 1;
        record("no fields and 1 MB: skipped and cut as shown");
        return;
      }
      case "socket 4001": {
        const { backMs } = await refuseSocketToken(box, ANA);
        record(`one renewal, socket back in ${(backMs / 1000).toFixed(1)} s`);
        return;
      }
      case "cut answer": {
        await chat("cut");
        await chat("whole");
        record("partial answer kept, error shown, next answer whole");
        return;
      }
      case "kill main's web process": {
        await boxHoldsAll("before the kill");
        await harvest(["main"]);
        const logins = () =>
          box.requests("POST", "auth/login/admin").length +
          box.requests("POST", "auth/login/pin").length;
        const loginsBefore = logins();
        const socketsBefore = box.sockets().length;
        const openId = `return localStorage.getItem("ai_active_chat_id");`;
        const openBefore = await run<string | null>("main", openId);
        const { killed, replacement, backMs } = await killWebProcess(program, "main");
        await program.waitFor(
          "main",
          signedInShell,
          "the signed-in shell after the kill",
          BACK_LIMIT_MS,
        );
        const socket = await box.waitForSocket(socketsBefore + 1, BACK_LIMIT_MS);
        expect(socket.profileId).toBe(ANA);
        expect(logins(), "sign-ins after the kill").toBe(loginsBefore);
        roles.delete(killed);
        roles.set(replacement, "web main");
        const openAfter = await run<string | null>("main", openId);
        // The conversation open before comes back when the page stored it as open; else the
        // chat starts a new one and the next answer opens it.
        if (openAfter !== openBefore || openAfter === null) lastCompletedWord = null;
        await backToChat();
        record(
          `page back in ${(backMs / 1000).toFixed(1)} s, signed in from the stored session; ` +
            `open conversation ${openBefore === null ? "none" : openBefore.slice(0, 8)} before, ` +
            `${openAfter === null ? "none" : openAfter.slice(0, 8)} after`,
        );
        return;
      }
      case "switch": {
        await boxHoldsAll("before the switch to Luis");
        await switchProfile("Luis", LUIS);
        await switchProfile("Ana", ANA);
        // Luis's list did not hold Ana's open conversation, so she comes back to a new one.
        lastCompletedWord = null;
        await backToChat();
        switches += 1;
        record("to Luis with his PIN and back with Ana's password");
        return;
      }
    }
  };

  // --- the run ---------------------------------------------------------------------------------

  await rolesNow();
  await harvest();
  sample();
  const sampler = setInterval(sample, SAMPLE_EVERY_MS);
  const notifier = setInterval(notify, NOTIFY_EVERY_MS);
  const agenda = agendaFor(options.minutes);
  // Earliest due first, so that on a slow machine every kind of load keeps its turn.
  const jobs = [
    { due: 0, every: CHAT_EVERY_MS, run: () => chat(), ready: () => true },
    { due: BURST_EVERY_MS / 2, every: BURST_EVERY_MS, run: burst, ready: () => true },
    { due: TAB_EVERY_MS, every: TAB_EVERY_MS, run: changeTab, ready: () => !mustSendBeforeLeaving },
    {
      due: SPEAK_EVERY_MS / 2,
      every: SPEAK_EVERY_MS,
      run: spokenTurn,
      ready: () => !mustSendBeforeLeaving,
    },
    {
      due: HARVEST_EVERY_MS,
      every: HARVEST_EVERY_MS,
      run: async () => {
        await harvest();
        box.clearLog();
      },
      ready: () => true,
    },
  ];
  try {
    while (since() < total) {
      const now = since();
      if (agenda.length > 0 && agenda[0].at <= now) {
        const due = agenda.shift();
        if (due) await step(due.name);
        continue;
      }
      const [job] = jobs.filter((j) => j.ready()).sort((a, b) => a.due - b.due);
      if (job.due <= now) {
        job.due = Math.max(job.due + job.every, now);
        await job.run();
        continue;
      }
      await sleep(Math.max(10, Math.min(job.due, agenda[0]?.at ?? Infinity) - now));
    }
    // Whatever is still on its way: one last answer, and the box must hold all of it.
    if (mustSendBeforeLeaving) await chat();
    await boxHoldsAll("at the end");
    // A notice sent during the last margin would be judged before it had its margin to arrive.
    clearInterval(notifier);
    await sleep(DELIVERY_MARGIN_MS);
    await harvest();
  } catch (error) {
    failure = error;
  } finally {
    clearInterval(sampler);
    clearInterval(notifier);
    rmSync(folder, { recursive: true, force: true });
  }
  if (since() - (samples.at(-1)?.at ?? 0) > SAMPLE_EVERY_MS / 2) sample();

  // --- what must hold --------------------------------------------------------------------------

  const lost = sent.filter(
    (s) =>
      !shownNotices.has(s.n) &&
      s.to.some(
        (socket) => socket.closedAt === undefined || socket.closedAt - s.at > DELIVERY_MARGIN_MS,
      ),
  );
  const onBox = box.state.conversations.filter((c) => c.profileId === ANA && c.kind === "normal");
  const table = soakTable({
    minutes: options.minutes,
    warmUp,
    bucket,
    samples,
    bridgeTimes,
    answerTimes,
    faults,
    errors,
    counts: [
      ["chat messages sent", sentMessages],
      ["answers completed", completed],
      ["sends that found the input held > 0.1 s", inputWaits.length],
      ["  the longest hold, ms", Math.round(Math.max(0, ...inputWaits))],
      ["answers cut half way (kept in part)", cutAnswers],
      ["messages sent while the box was gone", offlineAnswers],
      ["conversations on the box (Ana's)", onBox.length],
      ["conversations the page opened", conversationIds.size],
      ["messages on the box (Ana's)", onBox.reduce((sum, c) => sum + c.messages.length, 0)],
      ["messages the session expects there", ledger.length],
      ["notifications sent", notified],
      ["  to an open socket", sent.filter((s) => s.to.length > 0).length],
      ["  shown to the island", shownNotices.size],
      ["  lost", lost.length],
      ["1 MB notifications shown cut", hugeShown],
      ["desktop calls from main", bridgeTimes.length],
      ["calls refused to island", refusedInIsland],
      ["bursts", bursts],
      ["tab changes", tabChanges],
      ["chat tab clicked again", chatClickedAgain.length],
      ["switches to Luis and back", switches],
      ["spoken turns", spokenTimes.length],
      ["  longest from the words' end to the upload, ms", Math.max(0, ...spokenTimes)],
    ],
  });
  // Printed when the session failed too, with what it had measured up to then.
  const again =
    chatClickedAgain.length === 0
      ? table
      : `${table}\n\nThe chat tab clicked again, the page having shown:\n${chatClickedAgain.join("\n")}`;
  const ended = failure === null ? again : `${again}\n\nThe session failed at ${clock(since())}.`;
  console.log(ended);
  if (options.tableFile) writeFileSync(options.tableFile, `${ended}\n`);
  if (failure !== null) throw failure;

  expect(errors, "uncaught errors, unhandled rejections and CSP violations").toEqual([]);
  expect(answers.unplanned, "questions the session did not send").toEqual([]);
  expect(mismatch(held())).toBeNull();
  expect(onBox.map((c) => c.id).sort()).toEqual([...conversationIds].sort());
  expect(
    lost.map((s) => s.n),
    "notifications sent to an open socket that the island never got",
  ).toEqual([]);
  expect(completed + cutAnswers + offlineAnswers).toBe(sentMessages);
  expect(spokenTimes.length, "spoken turns").toBeGreaterThan(0);
  return table;
}

interface TableInput {
  minutes: number;
  warmUp: number;
  bucket: number;
  samples: MemorySample[];
  bridgeTimes: { at: number; ms: number }[];
  answerTimes: number[];
  faults: FaultRecord[];
  errors: string[];
  counts: [string, number][];
}

const mib = (kib: number) => (kib / 1024).toFixed(1);
const clock = (ms: number) => {
  const seconds = Math.round(ms / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
};

function columns(rows: string[][]): string[] {
  // A session that failed early has no faults or samples yet: its table still prints.
  if (rows.length === 0) return ["(none)"];
  const widths = rows[0].map((_, i) => Math.max(...rows.map((row) => (row[i] ?? "").length)));
  return rows.map((row) =>
    row
      .map((cell, i) => cell.padEnd(widths[i]))
      .join("  ")
      .trimEnd(),
  );
}

function soakTable(input: TableInput): string {
  const { samples, warmUp, bucket } = input;
  // The program and the three pages' processes first, then the engine's other helpers.
  const order = ["program", "web main", "web island", "web stage"];
  const roles = [...new Set(samples.flatMap((s) => s.processes.map((p) => p.role)))].sort(
    (a, b) => (order.indexOf(a) + 1 || 99) - (order.indexOf(b) + 1 || 99) || a.localeCompare(b),
  );
  const lines: string[] = [];
  lines.push(
    `Soak of the real program: ${input.minutes} min signed in as Ana (classic design). Memory from`,
    "/proc/<pid>/smaps_rollup every 30 s (PSS / private dirty, MiB); slopes by least squares within",
    `each process's life after the first ${clock(warmUp)} (and that long after a restart), in MiB per hour.`,
  );
  const header = ["at", ...roles];
  const rows = [header];
  for (const s of samples) {
    rows.push([
      clock(s.at),
      ...roles.map((role) => {
        const found = s.processes.filter((p) => p.role === role);
        if (found.length === 0) return "-";
        const pss = found.reduce((sum, p) => sum + p.pssKiB, 0);
        const dirty = found.reduce((sum, p) => sum + p.dirtyKiB, 0);
        return `${mib(pss)} / ${mib(dirty)}`;
      }),
    ]);
  }
  const slope = (role: string, kind: "pssKiB" | "dirtyKiB") => {
    const lives = new Map<number, { at: number; value: number }[]>();
    const firstSeen = new Map<number, number>();
    for (const s of samples)
      for (const p of s.processes.filter((q) => q.role === role)) {
        if (!firstSeen.has(p.pid)) firstSeen.set(p.pid, s.at);
        const born = firstSeen.get(p.pid) ?? 0;
        const settled = born === samples[0].at ? warmUp : born + warmUp;
        if (s.at < settled) continue;
        lives.set(p.pid, [...(lives.get(p.pid) ?? []), { at: s.at, value: p[kind] / 1024 }]);
      }
    const perHour = pooledSlopePerHour([...lives.values()]);
    return Number.isNaN(perHour) ? "-" : `${perHour >= 0 ? "+" : ""}${perHour.toFixed(1)}`;
  };
  rows.push([
    "slope",
    ...roles.map((role) => `${slope(role, "pssKiB")} / ${slope(role, "dirtyKiB")}`),
  ]);
  rows.push([
    "pids",
    ...roles.map((role) =>
      [
        ...new Set(
          samples.flatMap((s) => s.processes.filter((p) => p.role === role).map((p) => p.pid)),
        ),
      ].join(","),
    ),
  ]);
  lines.push(...columns(rows));

  lines.push(
    "",
    "The pages' own counts (elements / listeners / pending timeouts / intervals), from the soak's start",
    "or the page's load:",
  );
  const countRows = [["at", ...WINDOWS]];
  for (const s of samples)
    countRows.push([
      clock(s.at),
      ...WINDOWS.map((label) => {
        const c = s.pages[label];
        return c ? `${c.nodes} / ${c.listeners} / ${c.timeouts} / ${c.intervals}` : "-";
      }),
    ]);
  lines.push(...columns(countRows));
  const last = [...samples].reverse().find((s) => WINDOWS.some((label) => s.pages[label]));
  for (const label of WINDOWS) {
    const kinds = last?.pages[label]?.kinds ?? [];
    if (kinds.length > 0)
      lines.push(
        `  ${label}'s listeners at ${clock(last?.at ?? 0)}: ${kinds.map(([k, n]) => `${k} ${n}`).join(", ")}`,
      );
  }

  lines.push(
    "",
    `Bridge round trip (main, ${BURST_IN_FLIGHT} calls in flight), per ${clock(bucket)}:`,
  );
  const bridgeRows = [["from", "calls", "median ms", "p99 ms"]];
  for (let from = 0; from < input.minutes * MINUTE; from += bucket) {
    const times = input.bridgeTimes
      .filter((t) => t.at >= from && t.at < from + bucket)
      .map((t) => t.ms)
      .sort((a, b) => a - b);
    bridgeRows.push([
      clock(from),
      String(times.length),
      quantile(times, 0.5).toFixed(2),
      quantile(times, 0.99).toFixed(2),
    ]);
  }
  lines.push(...columns(bridgeRows));
  const answered = [...input.answerTimes].sort((a, b) => a - b);
  lines.push(
    "",
    `Answers, send to last word: median ${quantile(answered, 0.5).toFixed(0)} ms, p99 ${quantile(answered, 0.99).toFixed(0)} ms`,
    "",
    "Faults and switches:",
    ...columns(input.faults.map((f) => [clock(f.at), f.name, f.detail])),
    "",
    ...columns(input.counts.map(([what, n]) => [what, String(n)])),
    "",
    `uncaught errors ${input.errors.filter((e) => e.includes(": uncaught: ")).length}, ` +
      `unhandled rejections ${input.errors.filter((e) => e.includes(": unhandled rejection: ")).length}, ` +
      `CSP violations ${input.errors.filter((e) => e.includes(": CSP: ")).length}` +
      (input.errors.length ? `\n${input.errors.slice(0, 10).join("\n")}` : ""),
  );
  return lines.join("\n");
}
