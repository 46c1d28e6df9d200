// The integration routes must keep what the pages lean on: a stored MQTT password that survives a
// save without one, a vault that never answers a value, the link taken on the third verify, and a
// consent that turns connected after a few polls.
import { describe, expect, it } from "vitest";
import { integrationsControls } from "./integrations";
import { useBoxCalls } from "./boxCalls";

const boxCalls = useBoxCalls();

const { call } = boxCalls;

describe("fake box integrations", () => {
  it("keeps the stored MQTT password when a save leaves the key out, and never answers it", async () => {
    const settings = { broker: "mqtt.local", port: 1883, username: "casa" };
    expect(
      (await call("PUT", "integrations/mqtt", { ...settings, password: "s3creta" })).status,
    ).toBe(200);
    expect((await call("PUT", "integrations/mqtt", { ...settings, port: 8883 })).status).toBe(200);
    expect(integrationsControls(boxCalls.box).of("p-ana").mqtt.password).toBe("s3creta");
    const read = await call("GET", "integrations/mqtt");
    expect(read.body).toEqual({ ...settings, port: 8883, connected: true });
    expect((await call("PUT", "integrations/mqtt", { ...settings, port: "1883" })).status).toBe(
      422,
    );
  });

  it("answers the vault's secrets only masked", async () => {
    const made = await call("POST", "integrations/secrets", {
      name: "OPENAI_API_KEY",
      service: "OpenAI",
      value: "sk-abcdefghijklmnop",
    });
    expect(made.status).toBe(201);
    const list = await call("GET", "integrations/secrets");
    expect(JSON.stringify(list.body)).not.toContain("sk-abcdefghijklmnop");
    expect(Object.keys(list.body.secrets[0]).sort()).toEqual(
      ["created_at", "id", "masked_value", "name", "service"].sort(),
    );
    expect((await call("POST", "integrations/secrets", { name: "X", value: "" })).status).toBe(422);
  });

  it("links the account on the third verify of an open code, then answers 409 to a new code", async () => {
    expect((await call("POST", "auth/telegram/verify", {})).body.status).toBe("not_linked");
    expect((await call("POST", "auth/telegram/link", {})).body.expires_in).toBe(300);
    const answers = [];
    for (let n = 0; n < 3; n += 1)
      answers.push((await call("POST", "auth/telegram/verify", {})).body.status);
    expect(answers).toEqual(["pending", "pending", "linked"]);
    expect((await call("GET", "auth/telegram/status")).body.linked).toBe(true);
    expect((await call("POST", "auth/telegram/link", {})).status).toBe(409);
  });

  it("checks a bot token's form and answers the bot modes", async () => {
    const token = `123456789:${"A".repeat(35)}`;
    expect((await call("POST", "bots/telegram", { name: "Casa", token: "123:x" })).status).toBe(
      422,
    );
    expect((await call("POST", "bots/telegram", { name: "Casa", token })).body.is_default).toBe(
      true,
    );
    expect((await call("GET", "health")).body.telegram).toBe(true);
    integrationsControls(boxCalls.box).botsMode = "forbidden";
    expect((await call("POST", "bots/telegram", { name: "Otro", token })).status).toBe(403);
    integrationsControls(boxCalls.box).botsMode = "missing";
    expect((await call("GET", "bots/telegram")).status).toBe(404);
  });

  it("hands out an https consent and turns it connected after a few polls", async () => {
    const start = await call("POST", "integrations/gmail/oauth/start", { scope_mode: "send" });
    expect(new URL(start.body.authorization_url).protocol).toBe("https:");
    expect(start.body.flow).toBe("broker");
    const finish = () => call("GET", `integrations/gmail/oauth/finish?state=${start.body.state}`);
    expect((await finish()).body.status).toBe("pending");
    expect((await finish()).body.status).toBe("pending");
    expect((await finish()).body).toEqual({ status: "connected", email: "ana@example.com" });
    const accounts = await call("GET", "integrations/gmail/");
    expect(accounts.body[0].scopes.some((s: string) => s.endsWith("gmail.send"))).toBe(true);
    integrationsControls(boxCalls.box).gmailMissing = true;
    expect((await call("GET", "integrations/gmail/")).status).toBe(503);
  });
});
