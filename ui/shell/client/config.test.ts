import { afterEach, describe, expect, it } from "vitest";
import { runSetting } from "./config";

type Holder = { __velmoraRunSettings?: unknown };

describe("runSetting", () => {
  afterEach(() => {
    delete (globalThis as Holder).__velmoraRunSettings;
  });

  it.each([
    ["no settings handed", undefined, "https://built.example", "https://built.example"],
    ["the setting handed", { VITE_BOX_URL: "http://127.0.0.1:4100" }, "", "http://127.0.0.1:4100"],
    ["another setting handed", { VITE_PAIRING_URL: "http://127.0.0.1:4101" }, "b", "b"],
    ["a setting that is no text", { VITE_BOX_URL: 4100 }, "b", "b"],
    ["no build setting either", {}, undefined, undefined],
  ])("%s", (_, settings, built, expected) => {
    if (settings !== undefined) (globalThis as Holder).__velmoraRunSettings = settings;
    expect(runSetting("VITE_BOX_URL", built)).toBe(expected);
  });
});
