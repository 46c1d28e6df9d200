// The integrations pages' calls, through the box exchange. The classic page reads `Reply` values,
// since each of its refusals has a text of its own; the v3 page goes through `v3Request` with the
// integrations' refusal rule, so a page can show `error.message` as it comes.
import { boxExchange, detailText, type BoxReply, type Fetcher } from "../shell/client";
import { integrationsErrorText, v3Request, type V3RequestOptions } from "../shell/v3kit";
import type { GmailLevel } from "./rules";

/** One classic exchange: status 0 when no answer came at all, `detail` the box's own words. */
export type Reply =
  | { ok: true; status: number; body: unknown }
  | { ok: false; status: number; body: unknown; detail: string | null };

export type { Fetcher };

/** The classic wording of the exchange's reply: only a refusal carries the box's words. */
export function classicReply(reply: BoxReply): Reply {
  if (reply.ok) return { ok: true, status: reply.status, body: reply.value };
  if (reply.kind !== "refused")
    return { ok: false, status: reply.status, body: null, detail: null };
  const said = detailText(reply.body);
  return {
    ok: false,
    status: reply.status,
    body: reply.body,
    detail: said && said.trim() !== "" ? said : null,
  };
}

export async function classicCall(
  path: string,
  init: { method?: string; body?: unknown } = {},
  request?: Fetcher,
): Promise<Reply> {
  return classicReply(await boxExchange(path, { ...init, request }));
}

/** The v3 request with the integrations' refusal rule; a 204 gives nothing. */
export const integrationsRequest = <T = unknown>(path: string, options: V3RequestOptions = {}) =>
  v3Request<T>(path, { ...options, errorText: integrationsErrorText });

// ---- answers read from unknown ------------------------------------------------------------------

const record = (v: unknown): Record<string, unknown> =>
  v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
const text = (v: unknown) => (typeof v === "string" ? v : "");
const textOrNull = (v: unknown) => (typeof v === "string" && v !== "" ? v : null);

export interface TelegramBot {
  id: string;
  name: string;
  username: string;
  token_preview: string;
  is_default: boolean;
  is_active: boolean;
}

export function readBot(value: unknown): TelegramBot | null {
  const raw = record(value);
  if (raw.id === undefined || raw.id === null) return null;
  return {
    id: String(raw.id),
    name: text(raw.name),
    username: text(raw.username),
    token_preview: text(raw.token_preview),
    is_default: raw.is_default === true,
    is_active: raw.is_active !== false,
  };
}

export const readBots = (value: unknown): TelegramBot[] => {
  const list = record(value).bots;
  return Array.isArray(list)
    ? list.map(readBot).filter((bot): bot is TelegramBot => bot !== null)
    : [];
};

export interface TelegramStatus {
  linked: boolean;
  chat_id_masked: string | null;
}

export const readStatus = (value: unknown): TelegramStatus => {
  const raw = record(value);
  return { linked: raw.linked === true, chat_id_masked: textOrNull(raw.chat_id_masked) };
};

export interface LinkCode {
  code: string;
  expires_in: unknown;
}

export const readLinkCode = (value: unknown): LinkCode | null => {
  const raw = record(value);
  const code = raw.code;
  if (typeof code !== "string" && typeof code !== "number") return null;
  return { code: String(code), expires_in: raw.expires_in };
};

export type VerifyStatus = "linked" | "pending" | "not_linked";

export const readVerify = (value: unknown): VerifyStatus => {
  const status = record(value).status;
  return status === "linked" || status === "not_linked" ? status : "pending";
};

/** Telegram counts as working only when the health answer says so. */
export const telegramHealthy = (value: unknown) => {
  const telegram = record(value).telegram;
  return telegram === true || telegram === "connected";
};

export interface GmailAccount {
  id: string;
  email_address: string;
  status: string;
  scopes: string[];
  created_at: string;
}

export const readGmailAccounts = (value: unknown): GmailAccount[] =>
  Array.isArray(value)
    ? value
        .map(record)
        .filter((raw) => raw.id !== undefined && raw.id !== null)
        .map((raw) => ({
          id: String(raw.id),
          email_address: text(raw.email_address),
          status: text(raw.status),
          scopes: Array.isArray(raw.scopes)
            ? raw.scopes.filter((s): s is string => typeof s === "string")
            : [],
          created_at: text(raw.created_at),
        }))
    : [];

export interface ConsentStart {
  authorization_url: unknown;
  state: string;
  flow: string;
}

export const readConsentStart = (value: unknown): ConsentStart => {
  const raw = record(value);
  return { authorization_url: raw.authorization_url, state: text(raw.state), flow: text(raw.flow) };
};

export const readFinish = (value: unknown) => {
  const raw = record(value);
  return { status: text(raw.status), email: textOrNull(raw.email) };
};

export interface GmailTest {
  ok: boolean;
  sample_subjects: string[];
  error: string | null;
}

export const readGmailTest = (value: unknown): GmailTest => {
  const raw = record(value);
  return {
    ok: raw.ok === true,
    sample_subjects: Array.isArray(raw.sample_subjects)
      ? raw.sample_subjects.filter((s): s is string => typeof s === "string")
      : [],
    error: textOrNull(raw.error),
  };
};

export interface MqttSettings {
  broker: string;
  port: number | null;
  username: string;
  connected: boolean;
}

export const readMqtt = (value: unknown): MqttSettings => {
  const raw = record(value);
  return {
    broker: text(raw.broker),
    port: typeof raw.port === "number" ? raw.port : null,
    username: text(raw.username),
    connected: raw.connected === true,
  };
};

/** What a save sends: the password only when one was typed, so the stored one stays. */
export function mqttBody(form: {
  broker: string;
  port: number;
  username: string;
  password: string;
}): Record<string, unknown> {
  const body: Record<string, unknown> = {
    broker: form.broker.trim(),
    port: form.port,
    username: form.username,
  };
  if (form.password !== "") body.password = form.password;
  return body;
}

export interface Secret {
  id: string;
  name: string;
  masked_value: string;
  service: string;
  created_at: string;
}

export const readSecrets = (value: unknown): Secret[] => {
  const list = record(value).secrets;
  return Array.isArray(list)
    ? list
        .map(record)
        .filter((raw) => raw.id !== undefined && raw.id !== null)
        .map((raw) => ({
          id: String(raw.id),
          name: text(raw.name),
          masked_value: text(raw.masked_value),
          service: text(raw.service),
          created_at: text(raw.created_at),
        }))
    : [];
};

// ---- paths ------------------------------------------------------------------------------------

const id = (value: string) => encodeURIComponent(value);
export const paths = {
  bot: (botId: string) => `bots/telegram/${id(botId)}`,
  botTest: (botId: string) => `bots/telegram/${id(botId)}/test`,
  gmail: (accountId: string) => `integrations/gmail/${id(accountId)}`,
  gmailTest: (accountId: string) => `integrations/gmail/${id(accountId)}/test`,
  finish: (state: string) => `integrations/gmail/oauth/finish?${new URLSearchParams({ state })}`,
  secret: (secretId: string) => `integrations/secrets/${id(secretId)}`,
};

export const startBody = (level: GmailLevel) => ({ scope_mode: level });
