import { describe, expect, it } from "vitest";
import {
  closingLine,
  firstStep,
  glowOpacity,
  greetingLine,
  passwordStrength,
  passwordValid,
  registrationBody,
  salutation,
  stepLine,
  stepsFor,
  type RitualForm,
} from "./steps";

describe("the steps of each use-case mode", () => {
  it.each([
    ["all", "personal", "USE_CASE", 10],
    ["personal", "personal", "OWNER", 9],
    ["home", "home", "OWNER", 11],
    ["business", "business", "BIZ_NAME", 11],
  ] as const)("mode %s: %s starts on %s with %i dots", (mode, useCase, first, dots) => {
    expect(firstStep(mode)).toBe(first);
    expect(stepsFor(useCase, mode)).toHaveLength(dots);
    expect(stepsFor(useCase, mode)[0]).toBe(first);
  });

  it("keeps the use-case question first when the box offers all three, whichever is chosen", () => {
    expect(stepsFor("business", "all").slice(0, 2)).toEqual(["USE_CASE", "BIZ_NAME"]);
    expect(stepsFor("home", "all").slice(0, 2)).toEqual(["USE_CASE", "OWNER"]);
  });

  it("reads an unknown mode as all three", () => {
    expect(firstStep("something")).toBe("USE_CASE");
  });

  it("goes back along the chosen use case's own list", () => {
    const home = stepsFor("home", "home");
    expect(home[home.indexOf("IDENTITY") - 1]).toBe("HOME_NAME");
    const personal = stepsFor("personal", "personal");
    expect(personal[personal.indexOf("IDENTITY") - 1]).toBe("GENDER");
  });

  it("names the business in its description line, or says 'tu negocio'", () => {
    expect(stepLine("BIZ_DESC", { useCase: "business", bizName: " Hotel Luna " })).toMatch(
      /^Cuéntame sobre Hotel Luna\. /,
    );
    expect(stepLine("BIZ_DESC", { useCase: "business", bizName: "" })).toMatch(
      /^Cuéntame sobre tu negocio\. /,
    );
    expect(stepLine("IOT", { useCase: "home", bizName: "" })).toBeNull();
  });
});

describe("the greeting by the hour", () => {
  it.each([
    ["04:59", "Buenas noches"],
    ["05:00", "Buenos días"],
    ["11:59", "Buenos días"],
    ["12:00", "Buenas tardes"],
    ["18:59", "Buenas tardes"],
    ["19:00", "Buenas noches"],
  ])("at %s: %s", (time, expected) => {
    const [h, m] = time.split(":").map(Number);
    const at = new Date(2026, 2, 3, h, m);
    expect(salutation(at)).toBe(expected);
    expect(greetingLine(at).startsWith(`${expected}. Soy Velmora uno`)).toBe(true);
  });
});

describe("the password", () => {
  it.each([
    ["nine lower-case letters and digits, no symbol", "abcdef123", false],
    ["a digit and a listed symbol", "abcdef12!", true],
    ["'-' is not a listed symbol", "abcdef12-", false],
    ["a quote is listed", 'abcdef12"', true],
    ["seven characters", "abc12!x", false],
  ])("%s: %s valid %s", (_, password, valid) => {
    expect(passwordValid(password, password)).toBe(valid);
  });

  it("needs the repetition to be equal", () => {
    expect(passwordValid("abcdef12!", "abcdef12?")).toBe(false);
  });

  it.each([
    ["Abcdefgh12!x", 4],
    ["abcdefgh", 1],
    ["", 0],
    ["abcdefg1", 2],
    ["Abcdefg1!", 4],
  ])("strength of %s is %i", (password, strength) => {
    expect(passwordStrength(password)).toBe(strength);
  });
});

const form = (over: Partial<RitualForm> = {}): RitualForm => ({
  useCase: "personal",
  ownerName: "marta lópez",
  gender: "f",
  password: "abcdef12!",
  agentName: "Nova",
  homeName: "",
  bizName: "",
  bizType: "",
  bizDesc: "",
  bizAddress: "",
  bizMapsUrl: "",
  tone: "friendly",
  language: "es",
  voiceId: "ef_dora",
  preauthId: null,
  ...over,
});

describe("the registration body", () => {
  it("sends a personal owner's answers with the fixed engine, creativity and the time zone", () => {
    expect(registrationBody(form(), "America/Mexico_City")).toEqual({
      owner_name: "marta lópez",
      owner_gender: "f",
      password: "abcdef12!",
      agent_name: "Nova",
      voice_id: "ef_dora",
      tts_engine: "kokoro",
      use_case: "personal",
      personality: "",
      language: "es",
      tone: "friendly",
      creativity: 0.7,
      timezone: "America/Mexico_City",
    });
  });

  it("names a business's owner after the business, unmarked, with its description and place", () => {
    const body = registrationBody(
      form({
        useCase: "business",
        ownerName: "Marta",
        bizName: "Hotel Luna",
        bizType: "hotel",
        bizDesc: "Doce habitaciones.",
        bizAddress: "  Av. Principal 123 ",
        bizMapsUrl: "",
        preauthId: "pre-1",
      }),
      "UTC",
    );
    expect(body).toMatchObject({
      owner_name: "Hotel Luna",
      owner_gender: "n",
      personality: "Doce habitaciones.",
      workspace_name: "Hotel Luna",
      business_type: "hotel",
      business_location: { address: "Av. Principal 123", maps_url: "" },
      onboarding_session_id: "pre-1",
    });
  });

  it("leaves out what was not given", () => {
    const business = registrationBody(form({ useCase: "business", bizName: "Luna" }), "UTC");
    expect(business).not.toHaveProperty("business_location");
    expect(business).not.toHaveProperty("business_type");
    expect(business).not.toHaveProperty("onboarding_session_id");
    const home = registrationBody(form({ useCase: "home", homeName: " Mi Casa " }), "UTC");
    expect(home.workspace_name).toBe("Mi Casa");
    expect(registrationBody(form(), "UTC")).not.toHaveProperty("workspace_name");
  });

  it("falls back to 'Velmora' for an empty assistant name", () => {
    expect(registrationBody(form({ agentName: "  " }), "UTC").agent_name).toBe("Velmora");
  });
});

describe("the closing line", () => {
  const base = { ownerName: "marta", bizName: "", glimpse: null, website: null };
  it.each([
    [
      { ...base, useCase: "personal" as const },
      "Todo listo, Marta. Tu espacio personal está configurado.",
    ],
    [
      { ...base, useCase: "home" as const, ownerName: "" },
      "Todo listo. Tu hogar inteligente está configurado.",
    ],
    [
      {
        ...base,
        useCase: "business" as const,
        bizName: "Hotel Luna",
        website: { products: ["Suites", "Desayuno"], services: ["Tours", "Spa"] },
      },
      "Leí tu sitio web. Veo que ofreces Suites, Desayuno, Tours, entre otros. Todo listo. Hotel Luna ya tiene su asistente.",
    ],
    [
      { ...base, useCase: "business" as const, website: { about: "Un hotel." } },
      "Leí tu sitio web y ya tengo contexto de tu negocio. Todo listo. Tu negocio ya tiene su asistente.",
    ],
    [
      { ...base, useCase: "personal" as const, glimpse: { summary: " Trabajas en diseño. " } },
      "Mientras nos conocíamos, leí tu correo. Trabajas en diseño. Todo listo, Marta. Tu espacio personal está configurado.",
    ],
  ])("%#", (context, line) => {
    expect(closingLine(context)).toBe(line);
  });
});

describe("the glow under the orb", () => {
  it.each([
    ["PROLOGUE", 0, false, 0.12],
    ["COVENANT", 0, false, 0.28],
    ["COVENANT", 9, false, 0.78],
    ["CONSECRATING", 0, false, 1],
    ["SUBMITTING", 0, true, 0.5],
    ["COVENANT", 9, true, 0.5],
  ] as const)("%s at step %i (reduced %s): %f", (phase, index, reduced, opacity) => {
    expect(glowOpacity(phase, index, 10, reduced)).toBeCloseTo(opacity);
  });
});
