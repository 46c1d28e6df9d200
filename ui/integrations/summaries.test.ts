import { describe, expect, it } from "vitest";
import type { GmailAccount } from "./api";
import {
  autoSwitch,
  gmailSummary,
  pickTab,
  startTab,
  tabByArrow,
  tabsFor,
  telegramSummary,
  type Summaries,
  type TabChoice,
} from "./summaries";

const account = (status: string, scopes: string[] = []): GmailAccount => ({
  id: "g-1",
  email_address: "ana@example.com",
  status,
  scopes,
  created_at: "",
});

describe("the summary lines", () => {
  it.each([
    ["none", [], { t: "Sin conectar", atencion: false }],
    [
      "connected to send",
      [account("connected", ["https://www.googleapis.com/auth/gmail.send"])],
      { t: "ana@example.com · Leer y responder", atencion: false },
    ],
    [
      "connected without scopes",
      [account("connected")],
      { t: "ana@example.com · Leer", atencion: false },
    ],
    [
      "expired",
      [account("expired")],
      { t: "ana@example.com · vuelve a entrar", tono: "atento", atencion: true },
    ],
    [
      "only the first account counts",
      [account("connected"), account("expired")],
      { t: "ana@example.com · Leer", atencion: false },
    ],
    [
      "a box without Gmail",
      "failed" as const,
      { t: "No disponible en esta caja", atencion: false },
    ],
  ])("Gmail %s", (_case, accounts, summary) => {
    expect(gmailSummary(accounts)).toEqual(summary);
  });

  it.each([
    [true, "Vinculado"],
    [false, "Sin vincular"],
  ])("Telegram linked %s reads %s", (linked, t) => {
    expect(telegramSummary({ linked, chat_id_masked: null }).t).toBe(t);
  });
});

describe("the tabs", () => {
  it("offers the box's own API only to administrators", () => {
    expect(tabsFor(true)).toEqual(["wa", "gmail", "tg", "api"]);
    expect(tabsFor(false)).toEqual(["wa", "gmail", "tg"]);
  });

  it.each([
    [null, true, "wa"],
    ["tg", false, "tg"],
    ["api", false, "wa"],
    ["api", true, "api"],
    ["nonsense", true, "wa"],
  ])("stored %j for an administrator %s starts on %s", (stored, admin, tab) => {
    expect(startTab(stored, tabsFor(admin))).toBe(tab);
  });

  it.each([
    ["wa", "ArrowDown", "gmail"],
    ["gmail", "ArrowUp", "wa"],
    ["wa", "ArrowUp", null],
    ["tg", "ArrowDown", null],
    ["gmail", "ArrowRight", null],
  ] as const)("from %s, %s goes to %j", (tab, key, next) => {
    expect(tabByArrow(tab, key, tabsFor(false))).toBe(next);
  });
});

describe("the one automatic switch", () => {
  const tabs = tabsFor(true);
  const calm = { t: "ok", atencion: false };
  const asking = { t: "look", atencion: true };
  const start: TabChoice = { tab: "wa", picked: false, switched: false };
  const all = (over: Summaries): Summaries => ({
    wa: calm,
    gmail: calm,
    tg: calm,
    api: calm,
    ...over,
  });

  it("waits until every summary came, then moves to the first tab asking", () => {
    expect(autoSwitch(start, { wa: calm, gmail: asking, tg: "loading" }, tabs)).toBe(start);
    expect(autoSwitch(start, all({ gmail: asking, api: asking }), tabs)).toEqual({
      tab: "gmail",
      picked: false,
      switched: true,
    });
  });

  it("happens once: a later summary asking elsewhere moves nothing", () => {
    const first = autoSwitch(start, all({}), tabs);
    expect(first).toMatchObject({ tab: "wa", switched: true });
    expect(autoSwitch(first, all({ api: asking }), tabs)).toBe(first);
  });

  it("never happens after the user picked a tab", () => {
    const picked = pickTab(start, "tg");
    expect(autoSwitch(picked, all({ gmail: asking }), tabs)).toEqual({
      tab: "tg",
      picked: true,
      switched: true,
    });
  });
});
