import { describe, expect, it } from "vitest";
import { integrationsErrorText } from "../shell/v3kit";
import { mqttBody, telegramHealthy } from "./api";
import {
  classicRelativeTime,
  codeLifetime,
  countdownText,
  gmailLevel,
  gmailReturn,
  httpsAddress,
  isBotToken,
  portNumber,
  secretNameFor,
  telegramBotLink,
} from "./rules";

const tail = (n: number) => "A".repeat(n);

describe("the bot token's form", () => {
  it.each([
    ["8 digits", `12345678:${tail(35)}`, true],
    ["10 digits", `1234567890:${tail(35)}`, true],
    ["7 digits", `1234567:${tail(35)}`, false],
    ["11 digits", `12345678901:${tail(35)}`, false],
    ["35 characters after the colon", `123456789:${tail(35)}`, true],
    ["34 characters after the colon", `123456789:${tail(34)}`, false],
    ["underscores and dashes", `123456789:${tail(30)}_-a9Z`, true],
    ["a plus inside", `123456789:${tail(20)}+${tail(15)}`, false],
    ["spaces around, as pasted", `  123456789:${tail(35)}\n`, true],
    ["a space inside", `123456789: ${tail(35)}`, false],
    ["no colon", `123456789${tail(35)}`, false],
  ])("%s", (_case, token, accepted) => {
    expect(isBotToken(token)).toBe(accepted);
  });
});

describe("Gmail's permission level", () => {
  const scope = (name: string) => `https://www.googleapis.com/auth/${name}`;
  it.each([
    [[scope("gmail.readonly")], "readonly"],
    [[scope("gmail.readonly"), scope("gmail.send")], "send"],
    [[scope("gmail.send"), scope("gmail.modify")], "modify"],
    [[scope("gmail.modify")], "modify"],
    [[], "readonly"],
    [null, "readonly"],
    [[scope("gmail.sendx")], "readonly"],
  ])("%j reads %s", (scopes, level) => {
    expect(gmailLevel(scopes)).toBe(level);
  });
});

describe("links that leave the app", () => {
  it.each([
    ["https://accounts.google.invalid/o/oauth2/auth?state=1", true],
    ["http://accounts.google.invalid/o/oauth2/auth", false],
    ["javascript:alert(1)", false],
    ["HTTPS://EXAMPLE.INVALID/", true],
    ["/relative/path", false],
    ["", false],
    [42, false],
  ])("the consent address %j opens: %s", (value, opens) => {
    expect(httpsAddress(value) !== null).toBe(opens);
  });

  it.each([
    ["velmora_bot", "https://t.me/velmora_bot"],
    ["@velmora_bot", "https://t.me/velmora_bot"],
    ["evil/../x?y", "https://t.me/evil%2F..%2Fx%3Fy"],
    ["", null],
    [null, null],
  ])("the bot %j links to %j", (username, link) => {
    expect(telegramBotLink(username)).toBe(link);
  });
});

describe("the vault's suggested names", () => {
  it.each([
    ["Google Cloud", "GOOGLE_CLOUD_API_KEY"],
    ["OpenAI", "OPENAI_API_KEY"],
    ["AWS", "AWS_API_KEY"],
  ])("%s gives %s", (service, name) => {
    expect(secretNameFor(service)).toBe(name);
  });
});

describe("the classic relative time", () => {
  const now = Date.parse("2026-12-16T12:00:00Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();
  it.each([
    [ago(59_000), "Ahora"],
    [ago(60_000), "Hace 1 min"],
    [ago(59 * 60_000), "Hace 59 min"],
    [ago(3_600_000), "Hace 1h"],
    [ago(23 * 3_600_000), "Hace 23h"],
    [ago(86_400_000), "Hace 1d"],
    [ago(6 * 86_400_000), "Hace 6d"],
    ["2026-12-04T12:00:00Z", "4 dic"],
    ["", ""],
    ["not a date", ""],
  ])("%s reads %j", (iso, text) => {
    expect(classicRelativeTime(iso, now)).toBe(text);
  });
});

describe("a link code's clock", () => {
  it.each([
    [300, "5:00 restantes"],
    [65, "1:05 restantes"],
    [59, "0:59 restantes"],
    [0, "0:00 restantes"],
    [-3, "0:00 restantes"],
  ])("%i s reads %s", (seconds, text) => {
    expect(countdownText(seconds)).toBe(text);
  });

  it.each([
    [120, 120],
    [undefined, 300],
    [0, 300],
    ["90", 300],
  ])("expires_in %j lasts %i s", (given, seconds) => {
    expect(codeLifetime(given)).toBe(seconds);
  });
});

describe("the MQTT form", () => {
  it.each([
    ["1883", 1883],
    [" 8883 ", 8883],
    ["18.5", null],
    ["abc", null],
    ["", null],
    ["0", null],
    ["70000", null],
  ])("the port %j is sent as %j", (text, port) => {
    expect(portNumber(text)).toBe(port);
  });

  it("leaves the password out when the field is empty, so the stored one stays", () => {
    const form = { broker: " mqtt.local ", port: 1883, username: "casa" };
    expect(mqttBody({ ...form, password: "" })).toEqual({
      broker: "mqtt.local",
      port: 1883,
      username: "casa",
    });
    expect(mqttBody({ ...form, password: "nueva" })).toMatchObject({ password: "nueva" });
  });
});

describe("the box's answers", () => {
  it.each([
    [{ telegram: true }, true],
    [{ telegram: "connected" }, true],
    [{ telegram: "down" }, false],
    [{ status: "ok" }, false],
    [null, false],
  ])("health %j counts Telegram as working: %s", (body, working) => {
    expect(telegramHealthy(body)).toBe(working);
  });

  it.each([
    [{ detail: "Bot duplicado" }, 400, "Bot duplicado"],
    [{ detail: { code: "gmail_off", message: "Gmail apagado" } }, 503, "Gmail apagado"],
    [{ detail: { code: "gmail_off" } }, 503, "gmail_off"],
    [{ detail: "" }, 500, "Error 500"],
    [null, 502, "Error 502"],
  ])("a refusal %j (%i) reads %j", (body, status, text) => {
    expect(integrationsErrorText(body, status)).toBe(text);
  });
});

describe("the consent's return address", () => {
  it("removes only its two keys and keeps the rest of the address", () => {
    expect(
      gmailReturn("http://app.local/index.html?tab=integrations&gmail=connected&status=x#top"),
    ).toEqual({
      result: "connected",
      address: "http://app.local/index.html?tab=integrations#top",
    });
    expect(gmailReturn("http://app.local/?status=denied")).toEqual({
      result: "denied",
      address: "http://app.local/",
    });
    expect(gmailReturn("http://app.local/?tab=integrations")).toBeNull();
  });
});
