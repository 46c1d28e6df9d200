import { describe, expect, it } from "vitest";
import type { Allowlist } from "./allowlist";
import { readActionCommand, validateCommand, type ActionCommand } from "./catalog";

const FRESH: Allowlist = {
  verbs: ["screenshot", "open_url", "open_app"],
  apps: [],
  appPaths: {},
  strictApps: false,
  confirmSensitive: true,
};

function command(verb: string, args: Record<string, unknown>): ActionCommand {
  const parsed = readActionCommand({ id: "c1", verb, args });
  if (!parsed) throw new Error("not a command");
  return parsed;
}

describe("validateCommand", () => {
  it.each([
    ["an unknown verb", "format_disk", {}, "verb_not_in_catalog"],
    ["a url missing", "open_url", {}, "missing_arg:url"],
    ["a url null", "open_url", { url: null }, "missing_arg:url"],
    ["a url empty", "open_url", { url: "" }, "missing_arg:url"],
    ["a url that is a number", "open_url", { url: 5 }, "invalid_arg_type:url"],
    ["a url that is a number, plus x", "open_url", { url: 5, x: "1" }, "invalid_arg_type:url"],
    ["a valid url plus x", "open_url", { url: "https://a.com", x: "1" }, "unknown_arg:x"],
    ["a valid url", "open_url", { url: "https://a.com" }, "accepted"],
    ["a program", "open_app", { name: "Excel" }, "accepted"],
    ["a program named by an object", "open_app", { name: { n: 1 } }, "invalid_arg_type:name"],
    ["region zoom", "screenshot", { region: "zoom" }, "invalid_arg_value:region"],
    ["region empty, skipped as optional", "screenshot", { region: "" }, "accepted"],
    ["region full", "screenshot", { region: "full", question: "¿qué ves?" }, "accepted"],
    ["a question that is a number", "screenshot", { question: 3 }, "invalid_arg_type:question"],
    ["an optional null skipped", "screenshot", { region: null, question: null }, "accepted"],
    [
      "open_deep on a fresh install",
      "open_deep",
      { app: "a", action: "b" },
      "verb_not_allowlisted",
    ],
    ["open_deep lacking its action", "open_deep", { app: "a" }, "missing_arg:action"],
    ["ocr_screen with an argument", "ocr_screen", { lang: "es" }, "unknown_arg:lang"],
    ["an inherited name as an argument", "ocr_screen", { toString: "x" }, "unknown_arg:toString"],
  ])("%s gives %s", (_, verb, args, reason) => {
    const result = validateCommand(command(verb, args), FRESH);
    expect(result).toEqual({
      commandId: "c1",
      accepted: reason === "accepted",
      executed: false,
      needsConfirmation: false,
      reason,
    });
  });

  it("refuses a catalogue verb the user took off the allow-list, after its arguments", () => {
    const without = { ...FRESH, verbs: ["open_app"] };
    expect(validateCommand(command("open_url", { url: "https://a.com" }), without).reason).toBe(
      "verb_not_allowlisted",
    );
    expect(validateCommand(command("open_url", {}), without).reason).toBe("missing_arg:url");
  });
});

describe("readActionCommand", () => {
  const inner = { id: "c9", verb: "open_url", args: { url: "https://a.com" } };

  it.each([
    ["the metadata's command", { type: "action_command", metadata: { command: inner } }],
    ["the message's command", { type: "action_command", command: inner }],
    ["the message itself", { type: "action_command", ...inner }],
    [
      "the metadata's command before the message's",
      { metadata: { command: inner }, command: { verb: "screenshot" } },
    ],
  ])("reads %s", (_, message) => {
    expect(readActionCommand(message)).toMatchObject({ id: "c9", verb: "open_url" });
  });

  it.each([
    ["text that is not an object", "open_url"],
    ["null", null],
    ["no verb", { type: "action_command", command: { id: "c1" } }],
    ["a verb that is not text", { verb: 3 }],
  ])("finds no command in %s", (_, message) => {
    expect(readActionCommand(message)).toBeNull();
  });

  it("reads missing or ill-formed fields as their defaults", () => {
    expect(
      readActionCommand({
        verb: "ocr_screen",
        id: 7,
        args: ["x"],
        origin: "telegram",
        from_user: "yes",
      }),
    ).toEqual({
      id: "unknown",
      verb: "ocr_screen",
      args: {},
      target_device_id: null,
      issued_at: undefined,
      origin: null,
      from_user: null,
      said: null,
    });
    expect(readActionCommand({ verb: "x", origin: { channel: 4 } })?.origin).toEqual({});
    expect(
      readActionCommand({
        verb: "x",
        origin: { channel: "whatsapp" },
        from_user: false,
        said: "hola",
      }),
    ).toMatchObject({ origin: { channel: "whatsapp" }, from_user: false, said: "hola" });
  });
});
