import { beforeEach, describe, expect, it } from "vitest";
import { readLocalSwitch, writeLocalSwitch, type LocalSwitch } from "./localSwitches";

beforeEach(() => window.localStorage.clear());

describe("the local switches", () => {
  it.each<[LocalSwitch, string | null, boolean]>([
    ["notif_sound", null, true],
    ["notif_sound", "false", false],
    ["notif_sound", "garbage", true],
    ["notif_voice", "FALSE", true],
    ["ai_show_tokens_per_sec", null, false],
    ["ai_show_tokens_per_sec", "garbage", false],
    ["ai_show_tokens_per_sec", "true", true],
  ])("%s stored as %s reads %s", (key, stored, on) => {
    if (stored !== null) window.localStorage.setItem(key, stored);
    expect(readLocalSwitch(key)).toBe(on);
  });

  it("writes the texts the readers of the other screens expect", () => {
    writeLocalSwitch("notif_voice", false);
    expect(window.localStorage.getItem("notif_voice")).toBe("false");
  });
});
