import { beforeEach, describe, expect, it } from "vitest";
import {
  ALLOWLIST_KEY,
  allowApp,
  allowVerb,
  disallowApp,
  disallowVerb,
  getAllowlist,
  setConfirmSensitive,
  setStrictApps,
} from "./allowlist";

const DEFAULTS = {
  verbs: ["screenshot", "open_url", "open_app"],
  apps: [],
  appPaths: {},
  strictApps: false,
  confirmSensitive: true,
};

beforeEach(() => window.localStorage.clear());

describe("reading the allow-list", () => {
  it.each([
    ["nothing stored", null, DEFAULTS],
    ["text that does not parse", "{verbs", DEFAULTS],
    ["a list instead of an object", "[]", DEFAULTS],
    [
      "fields of the wrong form",
      JSON.stringify({
        verbs: "x",
        apps: {},
        appPaths: [],
        strictApps: "true",
        confirmSensitive: 0,
      }),
      DEFAULTS,
    ],
    [
      "fields of the right form",
      JSON.stringify({
        verbs: ["open_url"],
        apps: ["Excel"],
        appPaths: { Excel: "/menu/Excel.lnk" },
        strictApps: true,
        confirmSensitive: false,
      }),
      {
        verbs: ["open_url"],
        apps: ["Excel"],
        appPaths: { Excel: "/menu/Excel.lnk" },
        strictApps: true,
        confirmSensitive: false,
      },
    ],
    [
      "lists with elements that are not text",
      JSON.stringify({ verbs: ["open_url", 3, null], apps: [{}], appPaths: { A: "/a", B: 2 } }),
      { ...DEFAULTS, verbs: ["open_url"], appPaths: { A: "/a" } },
    ],
    ["an empty list of verbs", JSON.stringify({ verbs: [] }), { ...DEFAULTS, verbs: [] }],
  ])("%s reads as its fields or their defaults", (_, stored, expected) => {
    if (stored !== null) window.localStorage.setItem(ALLOWLIST_KEY, stored);
    expect(getAllowlist()).toEqual(expected);
  });
});

describe("changing the allow-list", () => {
  it("adds a verb once and removes every copy of it", () => {
    allowVerb("open_deep");
    allowVerb("open_deep");
    expect(getAllowlist().verbs).toEqual([...DEFAULTS.verbs, "open_deep"]);
    window.localStorage.setItem(
      ALLOWLIST_KEY,
      JSON.stringify({ verbs: ["open_url", "x", "open_url"] }),
    );
    disallowVerb("open_url");
    expect(getAllowlist().verbs).toEqual(["x"]);
  });

  it("keeps a program's path beside its name and removes both", () => {
    allowApp("Excel", "/menu/Excel.lnk");
    allowApp("Excel", "/menu/Office/Excel.lnk");
    allowApp("Notas", "/menu/Notas.lnk");
    expect(getAllowlist()).toMatchObject({
      apps: ["Excel", "Notas"],
      appPaths: { Excel: "/menu/Office/Excel.lnk", Notas: "/menu/Notas.lnk" },
    });
    disallowApp("Excel");
    expect(getAllowlist()).toMatchObject({
      apps: ["Notas"],
      appPaths: { Notas: "/menu/Notas.lnk" },
    });
  });

  it("switches strict mode and the sensitive-verb question, keeping the rest", () => {
    allowApp("Excel", "/e");
    setStrictApps(true);
    setConfirmSensitive(false);
    expect(getAllowlist()).toEqual({
      ...DEFAULTS,
      apps: ["Excel"],
      appPaths: { Excel: "/e" },
      strictApps: true,
      confirmSensitive: false,
    });
  });

  it("fixes a bad stored value on the first change instead of losing the good fields", () => {
    window.localStorage.setItem(ALLOWLIST_KEY, JSON.stringify({ verbs: "x", apps: ["Excel"] }));
    setStrictApps(true);
    expect(JSON.parse(window.localStorage.getItem(ALLOWLIST_KEY) ?? "")).toEqual({
      ...DEFAULTS,
      apps: ["Excel"],
      strictApps: true,
    });
  });
});
