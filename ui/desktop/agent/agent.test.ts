// The agent's flows against the fake box and the fake host: what the box hears, in order, and what
// the host was asked to do, with the confirmation's clock and timer in the test's hands.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import type { FakeHost } from "../../../tests/fake-host";
import { desktopControls } from "../../../tests/fakebox/routes/desktop";
import { clearSession } from "../../shell/client";
import { clearKioskToken } from "../../shell/kiosk";
import { fakeHostForTest } from "../../testing/fakeHost";
import { manualTimers } from "../../testing/manualTimers";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { ensureIdentity } from "../bridge/identity";
import { createDesktopAgent, syncPolicy, type DesktopAgent } from "./agent";
import { ALLOWLIST_KEY } from "./allowlist";
import type { ConfirmContext } from "./confirm";
import { readRules } from "./permissions";

const DAY = 86_400_000;
const JPEG = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 0x4a, 0x46]).toString("base64");

let box: FakeBox;
let host: FakeHost;
let agent: DesktopAgent;
let timers: ReturnType<typeof manualTimers>;
let now: number;
const log = { info: vi.fn(), debug: vi.fn(), warn: vi.fn() };

/** The host's own policy check: nothing passes until the page sent its allow-list. */
function policyHost(): FakeHost {
  const fake = fakeHostForTest("main");
  let verbs: string[] | null = null;
  const allowed = (verb: string) => {
    if (!verbs?.includes(verb)) throw `${verb} no está permitido (política del cliente)`;
  };
  fake.handle("desktop_set_policy", (args) => {
    verbs = args.verbs as string[];
    return null;
  });
  fake.handle("desktop_open_url", () => allowed("open_url"));
  fake.handle("desktop_open_app", ({ name }) => {
    allowed("open_app");
    return name;
  });
  fake.handle("desktop_capture_screen", () => {
    allowed("screenshot");
    return JPEG;
  });
  return fake;
}

const acks = () => box.requests("POST", "desktop/action-ack").map((r) => r.body);
const ack = (id: string, accepted: boolean, executed: boolean, reason: string) => ({
  command_id: id,
  device_id: ensureIdentity().id,
  accepted,
  executed,
  reason,
});

function command(id: string, fields: Record<string, unknown>) {
  return { type: "action_command", command: { id, ...fields } };
}
const openUrl = (
  id: string,
  channel: string | null,
  fromUser: boolean,
  url = "https://example.com/a",
) =>
  command(id, {
    verb: "open_url",
    args: { url },
    ...(channel === null ? {} : { origin: { channel } }),
    from_user: fromUser,
  });

/** A dialog that never answers, keeping each question it was asked. */
function silentDialog() {
  const asked: { id: string; context: ConfirmContext }[] = [];
  agent.setConfirmHandler((cmd, context) => {
    asked.push({ id: cmd.id, context });
    return new Promise(() => undefined);
  });
  return asked;
}

beforeEach(async () => {
  window.localStorage.clear();
  box = await signedInBox();
  host = policyHost();
  timers = manualTimers();
  now = box.clock.now();
  agent = createDesktopAgent({
    now: () => now,
    timers,
    send: (await import("./boxRequests")).agentFetch,
    log,
  });
  await syncPolicy();
});

afterEach(async () => {
  vi.clearAllMocks();
  clearKioskToken();
  await closeBox(box);
});

describe("carrying out the box's commands", () => {
  it("opens a link the user asked for in the app, unasked, and acknowledges it once", async () => {
    const dialog = silentDialog();
    const result = await agent.handleActionCommand(openUrl("c1", "app", true));
    expect(result).toEqual({
      commandId: "c1",
      accepted: true,
      executed: true,
      needsConfirmation: false,
      reason: "accepted",
    });
    expect(host.callsTo("desktop_open_url").map((c) => c.args)).toEqual([
      { url: "https://example.com/a" },
    ]);
    expect(dialog).toEqual([]);
    expect(acks()).toEqual([ack("c1", true, true, "accepted")]);
    expect(box.requests("POST", "desktop/action-ack")[0].headers["content-type"]).toBe(
      "application/json",
    );
    expect(log.info).toHaveBeenCalledWith(
      "[desktop-agent] comando 'open_url' → ACEPTADO (ejecutado) [accepted]",
    );
  });

  it("starts a program and writes the name the host gives back", async () => {
    await agent.handleActionCommand(
      command("c2", { verb: "open_app", args: { name: "Notas" }, origin: { channel: "app" } }),
    );
    expect(host.callsTo("desktop_open_app").map((c) => c.args)).toEqual([{ name: "Notas" }]);
    expect(log.info).toHaveBeenCalledWith("[desktop-agent] app abierta: Notas");
    expect(acks()).toEqual([ack("c2", true, true, "accepted")]);
  });

  it("refuses what fails its checks with the reason, asking nobody and running nothing", async () => {
    const dialog = silentDialog();
    await agent.handleActionCommand(
      command("c3", { verb: "open_deep", args: { app: "a", action: "b" } }),
    );
    await agent.handleActionCommand(command("c4", { verb: "open_url", args: { url: 5, x: "1" } }));
    expect(acks()).toEqual([
      ack("c3", false, false, "verb_not_allowlisted"),
      ack("c4", false, false, "invalid_arg_type:url"),
    ]);
    expect(dialog).toEqual([]);
    expect(host.callsTo("desktop_open_url")).toEqual([]);
    expect(log.info).toHaveBeenCalledWith(
      "[desktop-agent] comando 'open_deep' → RECHAZADO [verb_not_allowlisted]",
    );
  });

  it("carries out the same command id once and acknowledges it once", async () => {
    await agent.handleActionCommand(openUrl("c5", "app", true));
    expect(await agent.handleActionCommand(openUrl("c5", "app", true))).toBeNull();
    expect(host.callsTo("desktop_open_url")).toHaveLength(1);
    expect(acks()).toHaveLength(1);
    expect(log.debug).toHaveBeenCalledWith("[desktop-agent] comando duplicado ignorado (c5)");
  });

  it("forgets an id after 100 newer ones, and never takes a missing or empty id for a repeat", async () => {
    for (let n = 0; n <= 100; n += 1)
      await agent.handleActionCommand(command(`d${n}`, { verb: "ocr_screen" }));
    expect(await agent.handleActionCommand(command("d100", { verb: "ocr_screen" }))).toBeNull();
    expect(await agent.handleActionCommand(command("d0", { verb: "ocr_screen" }))).not.toBeNull();
    for (const id of ["", "unknown", undefined, "", undefined]) {
      expect(
        await agent.handleActionCommand(command(id as string, { verb: "ocr_screen" })),
      ).not.toBeNull();
    }
  });

  it.each([
    ["a message that is not an object", "action_command"],
    ["a command without a text verb", command("c6", { verb: 3 })],
    ["a message with no command at all", { type: "action_command", metadata: {} }],
  ])("ignores %s and sends nothing", async (_, message) => {
    expect(await agent.handleActionCommand(message)).toBeNull();
    expect(acks()).toEqual([]);
  });

  it("sends a screenshot for analysis with its question and no acknowledgement", async () => {
    const result = await agent.handleActionCommand(
      command("s1", {
        verb: "screenshot",
        args: { question: "¿qué ves?" },
        origin: { channel: "app" },
      }),
    );
    expect(result?.executed).toBe(true);
    expect(desktopControls(box).visions).toEqual([
      { command_id: "s1", question: "¿qué ves?", image: Buffer.from(JPEG, "base64") },
    ]);
    expect(acks()).toEqual([]);
    // The screen's Base64 never reaches the console.
    expect(JSON.stringify([log.info.mock.calls, log.warn.mock.calls])).not.toContain(JPEG);
  });

  it("acknowledges a screenshot the box could not analyse as not carried out", async () => {
    box.script("POST", "desktop/vision", { status: 500, body: { detail: "falló" } });
    await agent.handleActionCommand(
      command("s2", { verb: "screenshot", origin: { channel: "app" } }),
    );
    expect(box.requests("POST", "desktop/vision")[0].body).toMatchObject({
      command_id: "s2",
      question: "",
    });
    expect(acks()).toEqual([
      ack("s2", true, false, "no_ejecutado: el análisis de la pantalla falló"),
    ]);
    expect(log.warn).toHaveBeenCalledTimes(1);
  });

  it("reports the host's refusal while the policy is not yet synced", async () => {
    // A program just started: its policy refuses everything until the page syncs.
    const fresh = policyHost();
    await agent.handleActionCommand(openUrl("p1", "app", true));
    expect(fresh.callsTo("desktop_open_url")).toHaveLength(1);
    expect(acks()).toEqual([
      ack("p1", true, false, "no_ejecutado: open_url no está permitido (política del cliente)"),
    ]);
  });

  it("cuts a long host error to 190 characters in all", async () => {
    host.fail("desktop_open_app", "é".repeat(300));
    await agent.handleActionCommand(
      command("p2", { verb: "open_app", args: { name: "X" }, origin: { channel: "app" } }),
    );
    const reason = String((acks()[0] as { reason: string }).reason);
    expect([...reason]).toHaveLength(190);
    expect(reason).toBe(`no_ejecutado: ${"é".repeat(190 - "no_ejecutado: ".length)}`);
    expect(log.warn).toHaveBeenCalledTimes(1);
  });

  it("does nothing outside the desktop host", async () => {
    const { installFakeHost, createFakeHost } = await import("../../../tests/fake-host");
    installFakeHost(createFakeHost())();
    expect(await agent.handleActionCommand(openUrl("b1", "app", true))).toBeNull();
    expect(acks()).toEqual([]);
  });
});

describe("asking the user", () => {
  it("asks about a command from Telegram and gives up after 30 s, opening nothing", async () => {
    const dialog = silentDialog();
    const handled = agent.handleActionCommand(openUrl("t1", "telegram", true));
    await vi.waitFor(() => expect(acks()).toEqual([ack("t1", true, false, "confirm_pending")]));
    expect(dialog.map((d) => d.id)).toEqual(["t1"]);
    expect(dialog[0].context.expiresAt).toBe(now + 30_000);
    expect(timers.delays()).toEqual([30_000]);
    timers.fire(30_000);
    expect(dialog[0].context.signal.aborted).toBe(true);
    expect((await handled)?.reason).toBe("confirm_timeout");
    expect(acks()).toEqual([
      ack("t1", true, false, "confirm_pending"),
      ack("t1", true, false, "confirm_timeout"),
    ]);
    expect(host.callsTo("desktop_open_url")).toEqual([]);
    expect(timers.delays()).toEqual([]);
  });

  it("refuses a second question at once while one waits, and asks again once it ended", async () => {
    silentDialog();
    const first = agent.handleActionCommand(openUrl("w1", "telegram", true));
    const second = await agent.handleActionCommand(openUrl("w2", "whatsapp", true));
    expect(second?.reason).toBe("confirm_busy");
    timers.fire(30_000);
    await first;
    const third = agent.handleActionCommand(openUrl("w3", "api", true));
    await vi.waitFor(() => expect(timers.delays()).toEqual([30_000]));
    timers.fire(30_000);
    expect((await third)?.reason).toBe("confirm_timeout");
    const reasons = acks().map(
      (a) => `${(a as { command_id: string }).command_id} ${(a as { reason: string }).reason}`,
    );
    expect(reasons.filter((r) => r.startsWith("w2"))).toEqual([
      "w2 confirm_pending",
      "w2 confirm_busy",
    ]);
  });

  it.each([
    ["approved", async () => true, true, "accepted"],
    ["refused", async () => false, false, "user_declined"],
    [
      "broken at once",
      () => {
        throw new Error("roto");
      },
      false,
      "user_declined",
    ],
    ["broken later", async () => Promise.reject(new Error("roto")), false, "user_declined"],
  ])("runs the command only when the dialog approved it (%s)", async (_, handler, runs, reason) => {
    agent.setConfirmHandler(handler as () => Promise<boolean>);
    const result = await agent.handleActionCommand(openUrl("a1", "agent", true));
    expect(result).toMatchObject({ accepted: true, executed: runs, reason });
    expect(host.callsTo("desktop_open_url")).toHaveLength(runs ? 1 : 0);
    expect(acks()).toEqual([
      ack("a1", true, false, "confirm_pending"),
      ack("a1", true, runs, reason),
    ]);
    expect(timers.delays()).toEqual([]);
  });

  it("asks about a command that does not say where it came from", async () => {
    const dialog = silentDialog();
    void agent.handleActionCommand(openUrl("m1", null, true));
    await vi.waitFor(() => expect(dialog).toHaveLength(1));
  });

  it("remembers 'always' for the site in the app for 30 days, but not for WhatsApp", async () => {
    const asked: string[] = [];
    agent.setConfirmHandler(async (cmd) => {
      asked.push(cmd.id);
      return "always";
    });
    await agent.handleActionCommand(openUrl("r1", "app", false, "https://www.example.com/a"));
    expect(readRules()).toEqual([
      { verb: "open_url", target: "example.com", channel: "app", until: now + 30 * DAY },
    ]);
    const later = await agent.handleActionCommand(
      openUrl("r2", "app", false, "https://shop.example.com/b"),
    );
    expect(later?.executed).toBe(true);
    await agent.handleActionCommand(openUrl("r3", "whatsapp", true, "https://example.com/c"));
    now += 31 * DAY;
    await agent.handleActionCommand(openUrl("r4", "app", false, "https://example.com/d"));
    expect(asked).toEqual(["r1", "r3", "r4"]);
    expect(acks().filter((a) => (a as { command_id: string }).command_id === "r2")).toEqual([
      ack("r2", true, true, "accepted"),
    ]);
  });

  it("asks about every kiosk command, never remembers it, and refuses it with no dialog mounted", async () => {
    await clearSession();
    const kiosk = (id: string) => openUrl(id, "kiosk", true);
    const result = await agent.handleActionCommand(kiosk("k1"));
    expect(result?.reason).toBe("confirm_unavailable");
    expect(acks()).toEqual([
      ack("k1", true, false, "confirm_pending"),
      ack("k1", true, false, "confirm_unavailable"),
    ]);
    // Signed out, the acknowledgements went with the kiosk session.
    expect(box.requests("POST", "desktop/action-ack")[0].headers.authorization).toMatch(/^Bearer /);
    expect(log.info).toHaveBeenCalledWith(
      "[desktop-agent] comando 'open_url' DENEGADO: no hay diálogo de confirmación aquí",
    );
    agent.setConfirmHandler(async () => "always");
    expect((await agent.handleActionCommand(kiosk("k2")))?.executed).toBe(true);
    expect(readRules()).toEqual([]);
    agent.setConfirmHandler(null);
    expect((await agent.handleActionCommand(kiosk("k3")))?.reason).toBe("confirm_unavailable");
  });
});

describe("syncPolicy", () => {
  it("sends the stored verbs, strict mode as a bool and the programs", async () => {
    window.localStorage.setItem(
      ALLOWLIST_KEY,
      JSON.stringify({ verbs: ["open_app"], apps: ["Excel"], strictApps: "true" }),
    );
    await syncPolicy();
    expect(host.callsTo("desktop_set_policy").at(-1)?.args).toEqual({
      verbs: ["open_app"],
      strictApps: false,
      allowedApps: ["Excel"],
    });
  });
});
