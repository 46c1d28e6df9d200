import { createHash } from "node:crypto";
import { authenticator } from "otplib";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { settingsControls } from "../../tests/fakebox/routes/settings";
import { apiUrl, getRefreshToken } from "../shell/client";
import { closeBox, signedInBox } from "../testing/signedInBox";
import { createSecurityApi } from "./api";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  vi.unstubAllGlobals();
  await closeBox(box);
});

const codeNow = (secret: string) =>
  authenticator.clone({ epoch: box.clock.now() }).generate(secret);

async function signInWithCode(code: string): Promise<number> {
  const first = await fetch(apiUrl("auth/login/admin"), {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ password: "admin123" }),
  });
  const { totp_token } = (await first.json()) as { totp_token: string };
  const second = await fetch(apiUrl("auth/login/2fa-verify"), {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ totp_token, code }),
  });
  return second.status;
}

describe("two-factor sign-in against the box", () => {
  it("sets up, verifies the app's code, spends a backup code once, and turns off", async () => {
    const api = createSecurityApi();
    expect(await api.twoFactorStatus()).toEqual({
      ok: true,
      value: { enabled: false, lastUsedAt: null },
    });

    const setup = await api.setUpTwoFactor();
    if (!setup.ok) throw new Error("set-up refused");
    expect(setup.value.backupCodes).toHaveLength(8);
    expect(Buffer.from(setup.value.qr, "base64").subarray(1, 4).toString()).toBe("PNG");

    expect((await api.verifyTwoFactor("000000")).ok).toBe(false);
    expect((await api.verifyTwoFactor(codeNow(setup.value.secret))).ok).toBe(true);
    const status = await api.twoFactorStatus();
    expect(status.ok && status.value.enabled).toBe(true);

    // Signing in now asks for the code; a backup code opens one session, and only one.
    const [backup] = setup.value.backupCodes;
    expect(await signInWithCode("123456")).toBe(401);
    expect(await signInWithCode(backup.toLowerCase().replace("-", " "))).toBe(200);
    expect(await signInWithCode(backup)).toBe(401);
    expect(await signInWithCode(codeNow(setup.value.secret))).toBe(200);

    const codes = await api.regenerateBackupCodes(codeNow(setup.value.secret));
    expect(codes.ok && codes.value).toHaveLength(8);
    expect((await api.disableTwoFactor("111111")).ok).toBe(false);
    expect((await api.disableTwoFactor(codeNow(setup.value.secret))).ok).toBe(true);
    const plain = await fetch(apiUrl("auth/login/admin"), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ password: "admin123" }),
    });
    expect(await plain.json()).toHaveProperty("access_token");
  });

  it("gives the box's detail on a refusal and status 0 when the box is gone", async () => {
    const api = createSecurityApi();
    expect(await api.verifyTwoFactor("123456")).toEqual({
      ok: false,
      failure: { status: 400, detail: "Primero inicia la configuración" },
    });
    await box.stop();
    expect(await api.twoFactorStatus()).toEqual({
      ok: false,
      failure: { status: 0, detail: null },
    });
    box = await signedInBox();
  });
});

describe("devices and sessions against the box", () => {
  it("sends the hex SHA-256 of the refresh token as current_hash, and no query without one", async () => {
    const api = createSecurityApi();
    const hash = createHash("sha256").update(String(getRefreshToken())).digest("hex");
    const sessions = await api.sessions(hash);
    if (!sessions.ok) throw new Error("sessions refused");
    expect(sessions.value.filter((s) => s.isCurrent)).toHaveLength(1);
    await api.sessions(null);
    expect(box.requests("GET", "devices/sessions").map((r) => r.query)).toEqual([
      { current_hash: hash },
      {},
    ]);
  });

  it("encodes ids into paths and takes blocking through the box's blocked devices", async () => {
    const api = createSecurityApi();
    expect((await api.blockDevice("dev-tablet")).ok).toBe(true);
    expect(box.state.blockedDevices.has("dev-tablet")).toBe(true);
    expect((await api.unblockDevice("dev-tablet")).ok).toBe(true);
    expect(box.state.blockedDevices.has("dev-tablet")).toBe(false);
    expect((await api.removeDevice("a/b?c")).ok).toBe(false);
    expect(box.log.at(-1)?.path).toBe("/api/v1/devices/a%2Fb%3Fc");
  });

  it("lets an administrator whitelist an identifier, and refuses anomalies to a user", async () => {
    const api = createSecurityApi();
    expect((await api.whitelist("ip:192.168.1.40")).ok).toBe(true);
    const entries = await api.anomalies(20);
    expect(entries.ok && entries.value[0].action).toBe("anomaly_whitelisted");
    expect(box.requests("GET", "security/anomalies")[0].query).toEqual({ limit: "20" });

    settingsControls(box);
    const luis = box.state.sessionReply("p-luis", null);
    const asLuis = createSecurityApi((url, init) =>
      fetch(url, {
        ...init,
        headers: {
          ...(init?.headers as Record<string, string>),
          Authorization: `Bearer ${String(luis.access_token)}`,
        },
      }),
    );
    expect(await asLuis.anomalies(20)).toEqual({
      ok: false,
      failure: { status: 403, detail: "Solo el administrador" },
    });
  });
});
