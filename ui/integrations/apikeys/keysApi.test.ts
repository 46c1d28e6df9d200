import { describe, expect, it } from "vitest";
import { credentialRefusalText, personaOrNull, readConversationPage, readKeys } from "./keysApi";

describe("the key answers", () => {
  it("send a persona of spaces as none, and trim the rest", () => {
    expect(personaOrNull({ name: "  ", personality: "\n", knowledge: " " })).toBeNull();
    expect(personaOrNull({ name: " Nube ", personality: "", knowledge: "" })).toEqual({
      name: "Nube",
      personality: "",
      knowledge: "",
    });
  });

  it("read a key of odd fields as absent, revoked by its date", () => {
    const [key] = readKeys({
      keys: [
        {
          id: 7,
          name: "x",
          scopes: ["chat", 3],
          revoked_at: "2024-01-01",
          conversation_count: "9",
        },
      ],
    });
    expect(key).toMatchObject({
      id: "7",
      scopes: ["chat"],
      status: "revoked",
      conversation_count: 0,
      persona: null,
    });
  });

  it("take the total as at least what came", () => {
    expect(readConversationPage({ conversations: [{ id: "a" }], total: 0 }).total).toBe(1);
  });

  it.each([
    [
      { detail: { code: "bad_credential", message: "Contraseña incorrecta" } },
      "Esa no es tu clave",
    ],
    [{ detail: { code: "totp_required", message: "x" } }, "Falta tu código 2FA"],
    [{ detail: { code: "bad_totp" } }, "El código 2FA no es correcto"],
    [{ detail: { code: "quota", message: "Ya tienes 20 llaves" } }, "Ya tienes 20 llaves"],
    [{ detail: { code: "quota" } }, "quota"],
    [{ detail: "Sin permiso" }, "Sin permiso"],
    [null, "Error 500"],
  ])("word the refusal %j as %j", (body, text) => {
    expect(credentialRefusalText(body, 500)).toBe(text);
  });
});
