import { describe, expect, it } from "vitest";
import { expiryDays, keysRequest, UNREACHABLE } from "./api";

describe("the expiry of a new key", () => {
  it.each([
    ["", 365],
    ["  ", 365],
    ["abc", 365],
    ["30", 30],
    ["0", 1],
    ["-4", 1],
    ["5000", 3650],
    ["12.6", 13],
  ])("%j days → %i", (typed, days) => {
    expect(expiryDays(typed)).toBe(days);
  });
});

describe("a refused request of the classic panel", () => {
  const answering = (status: number, body: unknown) => () =>
    Promise.resolve(new Response(body === undefined ? null : JSON.stringify(body), { status }));
  it.each([
    ["a text detail", 400, { detail: "Nombre repetido" }, "Nombre repetido"],
    [
      "a coded detail's message",
      403,
      { detail: { code: "bad_credential", message: "Contraseña incorrecta" } },
      "Contraseña incorrecta",
    ],
    ["no detail", 500, {}, "HTTP 500"],
    ["no body", 502, undefined, "HTTP 502"],
  ])("says %s", async (_name, status, body, text) => {
    await expect(keysRequest("api-keys", {}, answering(status, body))).rejects.toThrow(text);
  });

  it("gives nothing for a 204 and its own words when no answer came", async () => {
    await expect(keysRequest("x", {}, answering(204, undefined))).resolves.toBeUndefined();
    await expect(
      keysRequest("x", {}, () => Promise.reject(new TypeError("Failed to fetch"))),
    ).rejects.toThrow(UNREACHABLE);
  });
});
