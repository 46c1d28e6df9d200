// @vitest-environment node
// The boundary rule matches import texts, not resolved files, so a slip in its patterns would let
// every import through without a word; these cases hold it to what it must refuse and allow.
import { ESLint } from "eslint";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const eslint = new ESLint({ cwd: fileURLToPath(new URL("../..", import.meta.url)) });

async function refused(file: string, code: string): Promise<boolean> {
  const [result] = await eslint.lintText(code, { filePath: file });
  return result.messages.some(
    (m) => m.ruleId === "no-restricted-imports" || m.ruleId === "no-restricted-syntax",
  );
}

describe("imports between the parts of ui/", () => {
  it.each([
    // Another subsystem's or shell area's internals.
    ["ui/shell/notifications/x.ts", 'export * from "../client/http";', true],
    ["ui/shell/notifications/x.ts", 'export * from "../../desktop/bridge/commands";', true],
    ["ui/shell/notifications/x.ts", 'export * from "../../platform/host";', true],
    ["ui/desktop/bridge/x.ts", 'export * from "../../shell/client/http";', true],
    ["ui/shell/notifications/x.ts", 'export const k = () => import("../kiosk/kiosk");', true],
    // The composition root and the test helpers are no subsystem's to import.
    ["ui/desktop/bridge/x.ts", 'export * from "../../app/screens";', true],
    ["ui/desktop/bridge/x.ts", 'export * from "../../testing/fakeHost";', true],
    // Entries, the unit's own files, and what lies outside ui/.
    ["ui/shell/notifications/x.ts", 'export * from "../client";', false],
    ["ui/shell/notifications/x.ts", 'export * from "../../desktop";', false],
    ["ui/shell/notifications/x.ts", 'export * from "../../platform/index";', false],
    ["ui/shell/notifications/x.ts", 'export const k = () => import("../kiosk");', false],
    ["ui/desktop/bridge/x.ts", 'export * from "../index";', false],
    ["ui/desktop/x.ts", 'export * from "./bridge/commands";', false],
    ["ui/desktop/bridge/x.test.ts", 'export * from "../../testing/fakeHost";', false],
    ["ui/desktop/bridge/x.test.ts", 'export * from "../../../tests/fake-host";', false],
    ["ui/app/x.ts", 'export * from "../desktop/bridge/commands";', false],
  ])("in %s, %s is refused: %s", async (file, code, expected) => {
    expect(await refused(file, code)).toBe(expected);
  });
});

describe("components and the box", () => {
  const callsTheBox = async (file: string, code: string) => {
    const [result] = await eslint.lintText(code, { filePath: file });
    return result.messages.some((m) => m.message.includes("api module"));
  };

  it.each([
    // A component's own request, however it is spelled.
    ["ui/files/cloud/X.tsx", 'import { apiFetch } from "../../shell/client";', true],
    ["ui/files/cloud/X.tsx", 'import { v3Request as r } from "../../shell/v3kit";', true],
    ["ui/files/cloud/X.tsx", 'export const f = () => fetch("/api");', true],
    ["ui/files/cloud/X.tsx", 'export const f = () => window.fetch("/api");', true],
    ["ui/organiser/X.tsx", 'export const f = () => v3Read("x", () => null);', true],
    // The api modules and the tests may.
    ["ui/files/cloud/x.ts", 'import { apiFetch } from "../../shell/client";', false],
    ["ui/files/cloud/X.test.tsx", 'export const f = () => fetch("/api");', false],
  ])("in %s, %s is refused: %s", async (file, code, expected) => {
    expect(await callsTheBox(file, code)).toBe(expected);
  });

  it("still holds a component to the other subsystems' entries", async () => {
    expect(await refused("ui/files/cloud/X.tsx", 'export * from "../../shell/client/http";')).toBe(
      true,
    );
  });
});
