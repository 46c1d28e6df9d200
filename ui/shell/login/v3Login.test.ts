import { describe, expect, it } from "vitest";
import {
  initialV3Login,
  secondFactorReady,
  v3BackAction,
  v3LoginReducer,
  type V3LoginAction,
  type V3LoginState,
} from "./v3Login";

const ana = { id: "p-ana", name: "Ana", role: "admin", workspace_role: "owner" };
const luis = { id: "p-luis", name: "Luis", role: "user", workspace_role: "operator" };

const run = (state: V3LoginState, ...actions: V3LoginAction[]) =>
  actions.reduce(v3LoginReducer, state);

describe("the v3 login's steps", () => {
  it("opens on the profile's step when there is exactly one profile", () => {
    expect(initialV3Login([luis])).toMatchObject({ step: "pin", chosen: luis });
    expect(initialV3Login([ana])).toMatchObject({ step: "pass", chosen: ana });
    expect(initialV3Login([ana, luis])).toMatchObject({ step: "who", chosen: null });
    expect(initialV3Login([])).toMatchObject({ step: "who", chosen: null });
  });

  it("forgets every field and error when another profile is chosen", () => {
    const typed = run(
      initialV3Login([ana, luis]),
      { type: "choose", profile: luis },
      { type: "pin", value: "12" },
      { type: "failed", message: "PIN incorrecto", backToFirstStep: false },
    );
    expect(typed).toMatchObject({ pin: "12", error: "PIN incorrecto" });
    expect(run(typed, { type: "choose", profile: ana })).toMatchObject({
      step: "pass",
      chosen: ana,
      pin: "",
      error: "",
    });
    expect(run(typed, { type: "who" })).toMatchObject({ step: "who", chosen: null, pin: "" });
  });

  it("goes to the second step with every secret cleared, and Cancelar goes back to the first", () => {
    const asked = run(
      initialV3Login([ana]),
      { type: "password", value: "admin123" },
      { type: "start" },
      { type: "secondFactor", token: "totp-1" },
    );
    expect(asked).toMatchObject({ step: "2fa", totpToken: "totp-1", password: "", busy: false });
    const typed = run(asked, { type: "digits", value: "12a34" }, { type: "trust", on: true });
    expect(typed).toMatchObject({ digits: "1234", trust: true });
    expect(run(typed, { type: "cancelSecondFactor" })).toMatchObject({
      step: "pass",
      chosen: ana,
      digits: "",
      trust: false,
      totpToken: null,
    });
  });

  it("sends the user back a step with both secrets cleared when the second step has expired", () => {
    const asked = run(
      initialV3Login([luis]),
      { type: "pin", value: "2222" },
      { type: "secondFactor", token: "totp-1" },
      { type: "digits", value: "123456" },
      { type: "start" },
    );
    const back = run(asked, {
      type: "failed",
      message: "Sesión expirada, vuelve a iniciar sesión",
      backToFirstStep: true,
    });
    expect(back).toMatchObject({ step: "pin", pin: "", digits: "", totpToken: null, busy: false });
    expect(back.error).toBe("Sesión expirada, vuelve a iniciar sesión");
  });

  it("keeps the failed step's text and clears the secrets only when told to", () => {
    const failed = run(
      initialV3Login([luis]),
      { type: "pin", value: "9999" },
      { type: "start" },
      { type: "failed", message: "PIN incorrecto", backToFirstStep: false },
    );
    expect(failed).toMatchObject({ step: "pin", pin: "9999", error: "PIN incorrecto" });
    expect(run(failed, { type: "clearSecrets" })).toMatchObject({
      pin: "",
      error: "PIN incorrecto",
    });
  });

  it.each([
    [false, "123456", "", true],
    [false, "12345", "", false],
    [true, "", "ABCD-1234", true],
    [true, "", "ABC-123", false],
  ])(
    "with the backup switch %s, code %j and backup %j Continuar is %s",
    (backup, digits, code, ready) => {
      const state = run(
        initialV3Login([luis]),
        { type: "secondFactor", token: "t" },
        { type: "useBackup", on: backup },
        { type: "digits", value: digits },
        { type: "backup", value: code },
      );
      expect(secondFactorReady(state)).toBe(ready);
      expect(secondFactorReady({ ...state, busy: true })).toBe(false);
    },
  );
});

describe("the back button", () => {
  it.each([
    // step, one profile only, a kiosk to go back to → action
    ["pin", true, true, "volver"],
    ["pin", true, false, null],
    ["2fa", true, false, null],
    ["who", false, false, null],
    ["who", false, true, "volver"],
    ["pin", false, false, "who"],
    ["pass", false, true, "who"],
    ["2fa", false, true, "who"],
  ] as const)("on %s (single %s, kiosk %s) does %s", (step, single, kiosk, action) => {
    expect(v3BackAction(step, single, kiosk)).toBe(action);
  });
});
