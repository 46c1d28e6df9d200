import { describe, expect, it } from "vitest";
import { progressText, readProgress } from "./progress";
import type { FormValues } from "./StepForms";

const fresh: FormValues = {
  useCase: "personal",
  ownerName: "",
  gender: "n",
  password: "",
  passwordConfirm: "",
  showPassword: false,
  agentName: "",
  homeName: "",
  bizName: "",
  bizType: "",
  bizDesc: "",
  bizAddress: "",
  bizMapsUrl: "",
  tone: "professional",
  language: "es",
  voiceId: "em_santa",
  preauthId: null,
  themeId: "",
};

const answered: FormValues = {
  ...fresh,
  useCase: "home",
  ownerName: "Marta",
  gender: "f",
  password: "Marcador#2026",
  passwordConfirm: "Marcador#2026",
  showPassword: true,
  preauthId: "pre-1",
};

describe("a first run's kept progress", () => {
  it("keeps the step and every answer but the password", () => {
    const text = progressText("HOME_NAME", answered);
    expect(text).not.toContain("Marcador");
    expect(readProgress(text, fresh, "all")).toEqual({
      step: "HOME_NAME",
      values: { ...answered, password: "", passwordConfirm: "", showPassword: false },
    });
  });

  it("asks for the password again when the run had gone past it", () => {
    const kept = readProgress(progressText("HARDWARE", answered), fresh, "all");
    expect(kept?.step).toBe("PASSWORD");
    expect(kept?.values.password).toBe("");
  });

  it.each([
    ["nothing kept", null],
    ["not JSON", "{"],
    ["no answers", JSON.stringify({ step: "OWNER" })],
    ["a step this use case never asks", JSON.stringify({ step: "BIZ_NAME", values: {} })],
    ["an unknown use case", JSON.stringify({ step: "OWNER", values: { useCase: "club" } })],
    // A box whose use case is fixed never asks for it, so no run of it was at that step.
    ["the use case step on a fixed box", progressText("USE_CASE", fresh), "personal"],
  ])("resumes nothing from %s", (_, text, mode = "all") => {
    expect(readProgress(text, fresh, mode)).toBeNull();
  });

  it("takes an answer only with the kind the fresh one has, and no password ever", () => {
    const text = JSON.stringify({
      step: "OWNER",
      values: { ownerName: 7, agentName: "Nova", password: "x", unknown: "y", preauthId: "p" },
    });
    expect(readProgress(text, fresh, "all")?.values).toEqual({
      ...fresh,
      agentName: "Nova",
      preauthId: "p",
    });
  });
});
