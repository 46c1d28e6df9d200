// The fake pairing service and the fake box's off switch, as the pairing tests and `make run`
// lean on them: a page of another origin must be able to read what the service answers.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DEMO_CODE, demoClaimAnswer, startFakeBox, startPairingService } from "./index";
import type { FakeBox, FakePairingService } from "./index";

let service: FakePairingService;
let box: FakeBox;
beforeAll(async () => {
  [service, box] = await Promise.all([startPairingService(), startFakeBox()]);
  service.codes.set(DEMO_CODE, demoClaimAnswer(box.url));
});
afterAll(async () => {
  await Promise.all([service.stop(), box.stop()]);
});

const claim = (code: string) =>
  fetch(`${service.url}/claim`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Origin: "app://velmora" },
    body: JSON.stringify({ pairing_code: code, device_name: "velmora-desktop" }),
  });

describe("fake pairing service", () => {
  it("grants the preflight of a page of another origin and lets it read Retry-After", async () => {
    const preflight = await fetch(`${service.url}/claim`, {
      method: "OPTIONS",
      headers: {
        Origin: "app://velmora",
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "content-type",
      },
    });
    expect(preflight.status).toBe(204);
    expect(preflight.headers.get("access-control-allow-origin")).toBe("app://velmora");
    service.script({ status: 429, retryAfter: "120" });
    const refused = await claim(DEMO_CODE);
    expect(refused.status).toBe(429);
    expect(refused.headers.get("access-control-expose-headers")).toContain("Retry-After");
    expect(refused.headers.get("retry-after")).toBe("120");
  });

  it("redeems the demo code with the box at home and a mesh address where nobody listens", async () => {
    const answer = (await (await claim(DEMO_CODE)).json()) as Record<string, string>;
    expect(answer.lan_api_base).toBe(box.url);
    expect(answer.api_base).toBe(`http://127.0.0.2:${box.port}`);
    expect((await claim("VLM1-NADA-0000")).status).toBe(404);
    expect(service.claims.slice(-2).map((c) => c.pairing_code)).toEqual([
      DEMO_CODE,
      "VLM1-NADA-0000",
    ]);
  });
});

describe("fake box off switch", () => {
  it("drops every API request while off, by the control or by hand, and answers again when on", async () => {
    const status = () => fetch(`${box.url}/api/v1/auth/status`).then((r) => r.status);
    box.setOffline(true);
    await expect(status()).rejects.toThrow();
    expect((await fetch(`${box.url}/__fake/online`, { method: "POST" })).status).toBe(204);
    expect(box.offline).toBe(false);
    expect(await status()).toBe(200);
    expect((await fetch(`${box.url}/__fake/offline`, { method: "POST" })).status).toBe(204);
    await expect(status()).rejects.toThrow();
    box.setOffline(false);
  });
});
