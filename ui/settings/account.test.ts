import { describe, expect, it } from "vitest";
import {
  asksForSecondFactor,
  codeValid,
  credentialValid,
  nameConfirmed,
  normaliseCode,
  refusalText,
} from "./account";

describe("what the deletion dialog accepts", () => {
  it.each([
    ["123456", true],
    [" 123 456 ", true],
    ["ab12 cd34", true],
    ["AB12-CD34", true],
    ["12345", false],
    ["ABCD-EFG", false],
    ["1234567", false],
    ["AB12--CD34", false],
    // The field holds 16 characters: a 17th makes even a padded good code too long.
    ["   123456        ", false],
  ])("takes %j as a code: %s", (code, valid) => {
    expect(codeValid(code)).toBe(valid);
  });

  it("sends a backup code without its spaces and upper-cased", () => {
    expect(normaliseCode(" ab12 cd34 ")).toBe("AB12CD34");
    expect(normaliseCode("ab12-cd34")).toBe("AB12-CD34");
  });

  it.each([
    ["Ana María", " ana maría ", true],
    ["Ana María", "ANA MARÍA", true],
    ["Ana María", "Ana Maria", false],
    ["Ana María", "Ana", false],
  ])("confirms %j by typing %j: %s", (name, typed, ok) => {
    expect(nameConfirmed(typed, name)).toBe(ok);
  });

  it.each([
    [true, "1234567", false],
    [true, "12345678", true],
    [false, "123", false],
    [false, "1234", true],
  ])("an administrator (%s) with %j passes: %s", (admin, credential, ok) => {
    expect(credentialValid(admin, credential)).toBe(ok);
  });
});

describe("how the dialog reads a refusal", () => {
  it.each([
    [{ detail: "Código 2FA requerido" }, 400, "Código 2FA requerido"],
    [{ detail: [{ msg: "uno" }, { msg: "dos" }] }, 422, "uno · dos"],
    [{ detail: [] }, 422, "Error del servidor (422)"],
    [{ detail: { code: "x" } }, 500, "Error del servidor (500)"],
    [null, 502, "Error del servidor (502)"],
  ])("%j with %i reads %j", (body, status, text) => {
    expect(refusalText(body, status)).toBe(text);
  });

  it.each([
    ["Código 2FA requerido", true],
    ["Se necesita el código 2fa", true],
    ["Campo requerido", true],
    ["Contraseña incorrecta", false],
  ])("%j asks for the second factor: %s", (text, asks) => {
    expect(asksForSecondFactor(text)).toBe(asks);
  });
});
