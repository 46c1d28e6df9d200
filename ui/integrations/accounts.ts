// The Gmail and Telegram accounts' calls, for both designs' pages. Each gives the box exchange's
// reply: the classic page reads it as a `Reply` (`classicReply`), the v3 page as a value or the
// refusal thrown with the integrations' wording (`integrationsValue`). Where the two designs send
// a call differently (an empty JSON body or none), the caller says which.
import { boxExchange, type BoxReply } from "../shell/client";
import { integrationsErrorText, v3Value } from "../shell/v3kit";
import { paths, startBody } from "./api";
import type { GmailLevel } from "./rules";

/** An empty JSON object as the body, or no body at all. */
type Empty = Record<string, never> | undefined;

export const gmailCalls = {
  accounts: () => boxExchange("integrations/gmail/"),
  start: (level: GmailLevel) =>
    boxExchange("integrations/gmail/oauth/start", { body: startBody(level) }),
  finish: (state: string) => boxExchange(paths.finish(state)),
  test: (accountId: string, body?: Empty) =>
    boxExchange(paths.gmailTest(accountId), { method: "POST", body }),
  remove: (accountId: string) => boxExchange(paths.gmail(accountId), { method: "DELETE" }),
};

export const telegramCalls = {
  bots: () => boxExchange("bots/telegram"),
  addBot: (name: string, token: string) => boxExchange("bots/telegram", { body: { name, token } }),
  changeBot: (botId: string, fields: { name?: string; is_default?: boolean }) =>
    boxExchange(paths.bot(botId), { method: "PUT", body: fields }),
  testBot: (botId: string) => boxExchange(paths.botTest(botId), { method: "POST" }),
  removeBot: (botId: string) => boxExchange(paths.bot(botId), { method: "DELETE" }),
  status: () => boxExchange("auth/telegram/status"),
  /** The shared bot's name, for the link to it. */
  sharedBot: () => boxExchange("auth/telegram/bot"),
  link: (body?: Empty) => boxExchange("auth/telegram/link", { method: "POST", body }),
  verify: (body?: Empty) => boxExchange("auth/telegram/verify", { method: "POST", body }),
  unlink: () => boxExchange("auth/telegram/link", { method: "DELETE" }),
};

/** The v3 page's read of a reply: its value, or the refusal thrown in the integrations' words. */
export const integrationsValue = (reply: BoxReply) => v3Value(reply, integrationsErrorText);
