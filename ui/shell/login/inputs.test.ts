import { describe, expect, it } from "vitest";
import { TIMEOUT_TEXT } from "../client";
import { loginErrorText } from "./errors";
import {
  backupCodeReady,
  codeInput,
  digitsOnly,
  secondFactorExpired,
  secondFactorOf,
} from "./inputs";

describe("what the secret fields keep", () => {
  it.each([
    // A second-factor code: upper case, letters past F kept, spaces and signs dropped.
    [codeInput, "ab12-zz 9", "AB12-ZZ9"],
    [codeInput, "abcd-efgh-ijkl-mnop", "ABCD-EFGH-IJ"],
    [codeInput, "12.34/56_78", "12345678"],
    [codeInput, "ñandú", "AND"],
    // A PIN: digits only (letters are ignored), never a seventh.
    [digitsOnly, "1234567", "123456"],
    [digitsOnly, "12a3b4", "1234"],
    [digitsOnly, "", ""],
  ])("%o(%j) keeps %j", (filter, typed, kept) => {
    expect(filter(typed)).toBe(kept);
  });

  it.each([
    ["ABCD-1234", true],
    ["ABCD1234", true],
    ["  ABCD-1234  ", true],
    ["ABC-123", false],
    ["ABCD-123-", false],
    ["--------", false],
  ])("backup code %j is ready: %s", (code, ready) => {
    expect(backupCodeReady(code)).toBe(ready);
  });
});

describe("second-factor answers", () => {
  it.each([
    ["Sesión expirada, vuelve a iniciar sesión", true],
    ["El código ha EXPIRADO", true],
    ["Inicia sesión de nuevo", true],
    ["Vuelve a iniciar", true],
    ["Código 2FA incorrecto", false],
  ])("%j sends the user back a step: %s", (message, back) => {
    expect(secondFactorExpired(message)).toBe(back);
  });

  it("reads the token and name only from an answer that asks for the code", () => {
    expect(secondFactorOf({ requires_2fa: true, totp_token: "t", profile_name: "Sofía" })).toEqual({
      token: "t",
      profileName: "Sofía",
    });
    expect(secondFactorOf({ requires_2fa: true })).toEqual({ token: "", profileName: null });
    expect(secondFactorOf({ requires_2fa: "true", totp_token: "t" })).toBeNull();
    expect(secondFactorOf({ access_token: "a" })).toBeNull();
    expect(secondFactorOf(undefined)).toBeNull();
  });
});

describe("loginErrorText", () => {
  const offline = "Sin conexión con tu caja. Revisa tu red y vuelve a intentarlo.";
  const abort = new Error("The operation was aborted.");
  abort.name = "AbortError";
  it.each([
    [new TypeError("Failed to fetch"), offline],
    [new Error("NetworkError when attempting to fetch resource."), offline],
    // WebKit's wording of a lost connection.
    [new TypeError("Load failed"), offline],
    [new Error("AbortError"), offline],
    [abort, offline],
    [new Error("timeout"), offline],
    [new Error(TIMEOUT_TEXT), offline],
    [new Error("PIN incorrecto"), "PIN incorrecto"],
    ["Contraseña incorrecta", "Contraseña incorrecta"],
    [new Error(""), "No se pudo entrar. Vuelve a intentarlo."],
    [undefined, "No se pudo entrar. Vuelve a intentarlo."],
  ])("%o reads %j", (error, text) => {
    expect(loginErrorText(error)).toBe(text);
  });
});
