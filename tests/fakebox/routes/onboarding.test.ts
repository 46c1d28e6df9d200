// The first run's registration as the fake box keeps it, and its two failures.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startFakeBox, type FakeBox } from "../server";
import { freshScene, onboardingControls } from "./onboarding";

let box: FakeBox;

beforeEach(async () => {
  box = await startFakeBox();
  freshScene(box);
});
afterEach(() => box.stop());

const register = (body: Record<string, unknown>) =>
  fetch(`${box.url}/api/v1/auth/register`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });

const BODY = {
  owner_name: "Hotel Luna",
  owner_gender: "n",
  password: "Marcador#2026",
  agent_name: "Iris",
  voice_id: "ef_dora",
  use_case: "business",
  workspace_name: "Hotel Luna",
};

describe("the fake box's registration", () => {
  it("names the owner's profile, keeps the assistant, the voice and the use case, and signs in", async () => {
    const reply = await register(BODY);
    expect(reply.status).toBe(200);
    expect(typeof (await reply.json()).access_token).toBe("string");
    expect(box.state.profiles.map((p) => p.name)).toEqual(["Hotel Luna"]);
    expect(box.state).toMatchObject({
      initialized: true,
      useCase: "business",
      agentName: "Iris",
      voiceId: "ef_dora",
      businessSetupComplete: false,
    });
    expect(box.state.workspace.name).toBe("Hotel Luna");
    expect((await register(BODY)).status).toBe(409);
  });

  it.each([
    ["stores-then-500", 500, false],
    ["no-token", 200, true],
  ] as const)("in mode %s stores the box and answers %i", async (mode, status, answers) => {
    onboardingControls(box).registerMode = mode;
    const reply = await register(BODY);
    expect(reply.status).toBe(status);
    expect(box.state.initialized).toBe(true);
    if (answers) expect(await reply.json()).not.toHaveProperty("access_token");
  });

  it("speaks previews without a token only while the box is not set up", async () => {
    const preview = () => {
      const form = new FormData();
      form.append("text", "Hola");
      form.append("voice", "em_santa");
      return fetch(`${box.url}/api/v1/voice/preview`, { method: "POST", body: form });
    };
    expect((await preview()).status).toBe(200);
    await register(BODY);
    expect((await preview()).status).toBe(401);
  });
});
