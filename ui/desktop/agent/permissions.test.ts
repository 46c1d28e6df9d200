import { beforeEach, describe, expect, it } from "vitest";
import type { Allowlist } from "./allowlist";
import { readActionCommand, type ActionCommand } from "./catalog";
import {
  commandKey,
  mustConfirm,
  readRules,
  registrableDomain,
  rememberRule,
  removeRule,
  restoreRule,
  RULES_KEY,
  type AlwaysRule,
} from "./permissions";

const NOW = 1_800_000_000_000;
const DAY = 86_400_000;
const FRESH: Allowlist = {
  verbs: ["screenshot", "open_url", "open_app"],
  apps: [],
  appPaths: {},
  strictApps: false,
  confirmSensitive: true,
};

function openUrl(channel: string | undefined, fromUser: boolean | undefined): ActionCommand {
  const parsed = readActionCommand({
    id: "c1",
    verb: "open_url",
    args: { url: "https://www.example.com/a" },
    ...(channel === undefined ? {} : { origin: { channel } }),
    ...(fromUser === undefined ? {} : { from_user: fromUser }),
  });
  if (!parsed) throw new Error("not a command");
  return parsed;
}

beforeEach(() => window.localStorage.clear());

describe("registrableDomain", () => {
  it.each([
    ["https://a.example.co.uk/x", "example.co.uk"],
    ["https://mail.example.com/", "example.com"],
    ["https://shop.example.com.mx/", "example.com.mx"],
    ["https://www.gob.mx/tramites", "www.gob.mx"],
    ["http://192.168.1.10:8080/panel", "192.168.1.10"],
    ["http://[::1]:3000/", "[::1]"],
    ["http://localhost:5173/", "localhost"],
    ["https://EXAMPLE.COM./", "example.com"],
    ["https://tienda.bücher.example/", "xn--bcher-kva.example"],
    ["https://a.b.example.io/", "example.io"],
    ["not a url", null],
    ["mailto:ana@example.com", null],
  ])("%s gives %s", (url, domain) => {
    expect(registrableDomain(url)).toBe(domain);
  });
});

describe("mustConfirm", () => {
  const channels = [undefined, "app", "kiosk", "telegram", "whatsapp", "api", "agent", "x"];
  const fromUsers = [true, false, undefined];
  const rulesFor = (channel: string) => ({
    none: [],
    live: [{ verb: "open_url", target: "example.com", channel, until: NOW + DAY }],
    expired: [{ verb: "open_url", target: "example.com", channel, until: NOW }],
    other: [{ verb: "open_url", target: "example.com", channel: "elsewhere", until: NOW + DAY }],
  });
  // A command is asked unless it is the user's own words in the app, or a live rule of its own
  // channel covers it; the kiosk has no rule, and a missing channel keys as "app".
  const cases = channels.flatMap((channel) =>
    fromUsers.flatMap((fromUser) =>
      (["none", "live", "expired", "other"] as const).map((rule) => {
        const ownWords = channel === "app" && fromUser !== false;
        const covered = rule === "live" && channel !== "kiosk";
        return [channel ?? "missing", fromUser ?? "absent", rule, !ownWords && !covered] as const;
      }),
    ),
  );

  it.each(cases)("channel %s, from_user %s, rule %s: asks %s", (channel, fromUser, rule, asks) => {
    const origin = channel === "missing" ? undefined : channel;
    const keyChannel = origin ?? "app";
    const command = openUrl(origin, fromUser === "absent" ? undefined : fromUser);
    expect(mustConfirm(command, FRESH, rulesFor(keyChannel)[rule], NOW)).toBe(asks);
  });

  it("asks a command from elsewhere even when the app has a live rule for its site", () => {
    const rules = [{ verb: "open_url", target: "example.com", channel: "app", until: NOW + DAY }];
    expect(mustConfirm(openUrl("whatsapp", true), FRESH, rules, NOW)).toBe(true);
    expect(mustConfirm(openUrl(undefined, true), FRESH, rules, NOW)).toBe(false);
  });
});

describe("commandKey", () => {
  const key = (message: Record<string, unknown>) => {
    const parsed = readActionCommand(message);
    return parsed && commandKey(parsed);
  };

  it.each([
    [
      { verb: "open_app", args: { name: "  Excel " } },
      { verb: "open_app", target: "excel", channel: "app" },
    ],
    [
      {
        verb: "open_url",
        args: { url: "https://docs.example.com/x" },
        origin: { channel: "telegram" },
      },
      { verb: "open_url", target: "example.com", channel: "telegram" },
    ],
    [{ verb: "open_url", args: { url: "https://a.com" }, origin: { channel: "kiosk" } }, null],
    [{ verb: "open_app", args: { name: "   " } }, null],
    [{ verb: "open_url", args: { url: "not a url" } }, null],
    [{ verb: "screenshot", args: {} }, null],
  ])("%j is remembered under %j", (message, expected) => {
    expect(key(message)).toEqual(expected);
  });
});

describe("the remembered permissions", () => {
  const rule = (target: string, until: number, channel = "app"): AlwaysRule => ({
    verb: "open_url",
    target,
    channel,
    until,
  });

  it("remembers a key for 30 days in place of its old rule, dropping the expired ones", () => {
    window.localStorage.setItem(
      RULES_KEY,
      JSON.stringify([rule("a.com", NOW - 1), rule("b.com", NOW + DAY), rule("c.com", NOW + DAY)]),
    );
    rememberRule({ verb: "open_url", target: "b.com", channel: "app" }, NOW);
    expect(readRules()).toEqual([rule("c.com", NOW + DAY), rule("b.com", NOW + 30 * DAY)]);
  });

  it("removes every rule of a key and restores it unchanged, leaving expired rules alone", () => {
    const old = rule("a.com", NOW - 1);
    const kept = rule("b.com", NOW + DAY);
    const other = rule("b.com", NOW + DAY, "telegram");
    window.localStorage.setItem(RULES_KEY, JSON.stringify([old, kept, kept, other]));
    removeRule(kept);
    expect(readRules()).toEqual([old, other]);
    restoreRule(kept);
    expect(readRules()).toEqual([old, other, kept]);
  });

  it.each([
    ["text that does not parse", "[{"],
    ["an object instead of a list", JSON.stringify({ verb: "open_url", until: 1 })],
  ])("reads %s as no rules", (_, stored) => {
    window.localStorage.setItem(RULES_KEY, stored);
    expect(readRules()).toEqual([]);
  });

  it("keeps only elements with a text verb and a numeric until", () => {
    const good = rule("a.com", NOW);
    window.localStorage.setItem(
      RULES_KEY,
      JSON.stringify([good, null, "x", { verb: 1, until: 2 }, { verb: "open_url", until: "2" }]),
    );
    expect(readRules()).toEqual([good]);
  });
});
