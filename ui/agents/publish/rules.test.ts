import { describe, expect, it } from "vitest";
import { readConnector } from "./records";
import {
  DAILY_TEXT,
  RATE_TEXT,
  SLUG_TEXT,
  checkPublicationForm,
  connectorNameFrom,
  failureLine,
  isConnectorName,
  mergedToolPolicy,
  nextEffectChange,
  originText,
  policyRelaxed,
  proposeSlug,
  publishableTools,
  toolEffect,
  type PublicationForm,
} from "./rules";
import type { NodeType } from "../kinds";

const form = (change: Partial<PublicationForm> = {}): PublicationForm => ({
  slug: "tienda-bot",
  origins: "",
  tools: [],
  rate: "20",
  daily: "500",
  ...change,
});

describe("the publication form", () => {
  it.each([
    ["ab", SLUG_TEXT],
    ["-ab", SLUG_TEXT],
    ["Tienda", SLUG_TEXT],
    ["a".repeat(42), SLUG_TEXT],
    ["a-b", undefined],
    ["  a-b  ", undefined],
    ["a".repeat(41), undefined],
  ])("slug %j gives %j", (slug, error) => {
    const checked = checkPublicationForm(form({ slug }));
    expect(checked.ok ? undefined : checked.errors.slug).toBe(error);
  });

  it.each([
    ["https://x.com/, https://x.com", ["https://x.com"]],
    ["https://a.com\n\n*\nhttp://b.org:8080/", ["https://a.com", "*", "http://b.org:8080"]],
    // Five-digit ports pass; the box checks the range.
    ["https://a.com:99999", ["https://a.com:99999"]],
    ["", []],
  ])("origins %j become %j", (origins, sent) => {
    const checked = checkPublicationForm(form({ origins }));
    expect(checked.ok && checked.fields.allowed_origins).toEqual(sent);
  });

  it.each([
    ["x.com", "x.com"],
    ["https://ok.com, ftp://x.com", "ftp://x.com"],
    ["https://x.com/tienda", "https://x.com/tienda"],
  ])("origins %j are refused at %j", (origins, wrong) => {
    const checked = checkPublicationForm(form({ origins }));
    expect(checked.ok ? null : checked.errors.origins).toBe(originText(wrong));
  });

  it.each([
    ["rate", "0", RATE_TEXT],
    ["rate", "601", RATE_TEXT],
    ["rate", "2.5", RATE_TEXT],
    ["daily", "100001", DAILY_TEXT],
    ["daily", "", DAILY_TEXT],
  ] as const)("%s %j is refused", (key, value, text) => {
    const checked = checkPublicationForm(form({ [key]: value }));
    expect(checked.ok ? null : checked.errors[key]).toBe(text);
  });

  it("gives every error at once and no fields to send", () => {
    const checked = checkPublicationForm({
      slug: "ab",
      origins: "x.com",
      tools: [],
      rate: "0",
      daily: "100001",
    });
    expect(checked).toEqual({
      ok: false,
      errors: {
        slug: SLUG_TEXT,
        origins: originText("x.com"),
        rate: RATE_TEXT,
        daily: DAILY_TEXT,
      },
    });
  });

  it("sends the numbers as numbers with the chosen tools", () => {
    expect(
      checkPublicationForm(form({ tools: ["web_fetch"], rate: "600", daily: "100000" })),
    ).toEqual({
      ok: true,
      fields: {
        slug: "tienda-bot",
        allowed_origins: [],
        allowed_tools: ["web_fetch"],
        rate_per_minute: 600,
        daily_max_messages: 100000,
      },
    });
  });

  it("puts the box's issues after its message", () => {
    expect(failureLine("Datos inválidos", [{ message: "slug tomado" }, { message: "x" }])).toBe(
      "Datos inválidos: slug tomado; x",
    );
    expect(failureLine("Sin permiso", [])).toBe("Sin permiso");
  });
});

describe("names derived from what the user typed", () => {
  it.each([
    ["É", "e-bot"],
    ["", "bot"],
    ["Atención al Cliente!", "atencion-al-cliente"],
    ["--Tienda  Ñandú--", "tienda-nandu"],
    ["x".repeat(60), "x".repeat(41)],
  ])("agent %j proposes the slug %j", (name, slug) => {
    expect(proposeSlug(name)).toBe(slug);
    expect(checkPublicationForm(form({ slug: proposeSlug(name) })).ok).toBe(true);
  });

  it.each([
    ["3D Impresora", "c3d_impresora"],
    ["Mi inventario", "mi_inventario"],
    ["Almacén Central", "almacen_central"],
    ["  __x__  ", "x"],
    ["a".repeat(40), "a".repeat(32)],
  ])("connector %j is named %j", (typed, name) => {
    expect(connectorNameFrom(typed)).toBe(name);
  });

  it.each([
    ["inventario", true],
    ["a1", true],
    ["a", false],
    ["1a", false],
    ["con-guion", false],
    ["a".repeat(33), false],
  ])("classic connector name %j passes: %s", (name, ok) => {
    expect(isConnectorName(name)).toBe(ok);
  });
});

describe("tool effects and policies", () => {
  const server = readConnector({
    id: "m1",
    tools: [
      { name: "leer", policy: { effect: true, taint_source: true, writes: true } },
      { name: "crear", policy: { effect: false, taint_source: true, writes: true } },
    ],
    tool_policy: {
      leer: { effect: false, taint_source: true, writes: false, approval: true },
      crear: { effect: true, taint_source: true, writes: true, approval: false },
    },
  });

  it("three clicks bring a tool back to read only", () => {
    let policy = server.tool_policy.leer;
    const seen = [toolEffect(policy)];
    for (let i = 0; i < 3; i += 1) {
      policy = { ...policy, ...nextEffectChange(policy) };
      seen.push(toolEffect(policy));
    }
    expect(seen).toEqual(["read", "write", "out", "read"]);
  });

  it("sends every tool's policy with only the changed one merged", () => {
    expect(mergedToolPolicy(server, "leer", { writes: true })).toEqual({
      leer: { effect: false, taint_source: true, writes: true, approval: true },
      crear: { effect: true, taint_source: true, writes: true, approval: false },
    });
    // The server's own record is left as it was.
    expect(server.tool_policy.leer.writes).toBe(false);
  });

  it("starts from the tools' own policy when the connector sends none", () => {
    const bare = readConnector({
      id: "m2",
      tools: [{ name: "t", policy: { effect: true, taint_source: true, writes: true } }],
    });
    expect(bare.tool_policy).toEqual({ t: { effect: true, taint_source: true, writes: true } });
    expect(policyRelaxed(bare)).toBe(false);
    expect(policyRelaxed(server)).toBe(true);
  });
});

describe("the tools a visitor's chat may use", () => {
  const types = [
    { name: "tool.web_fetch", public: true },
    { name: "tool.files", public: false },
    { name: "llm.chat", public: true },
  ] as NodeType[];
  it("come from the box's list when it gives one, else the catalogue's public tools", () => {
    expect(publishableTools({ publishable_tools: ["a"] }, types)).toEqual(["a"]);
    expect(publishableTools({ publishable_tools: null }, types)).toEqual(["web_fetch"]);
    expect(publishableTools(null, [])).toEqual([]);
  });
});
