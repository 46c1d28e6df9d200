// The v3 sections' reads of the box, each answer checked by a parser before a section uses it.
import { v3Read, v3Request } from "../../shell/v3kit";
import { listOf, readAnomalies, type AnomalyEntry } from "../security";

export const V3_ANOMALY_LIMIT = 50;

export interface V3Me {
  accountName: string | null;
  role: string | null;
}

const field = (value: unknown, name: string): unknown =>
  value && typeof value === "object" ? (value as Record<string, unknown>)[name] : undefined;

export function readMe(answer: unknown): V3Me | null {
  if (!answer || typeof answer !== "object") return null;
  const name = field(answer, "account_name");
  const role = field(answer, "role");
  return {
    accountName: typeof name === "string" && name.trim() !== "" ? name : null,
    role: typeof role === "string" ? role : null,
  };
}

export const readTwoFactorOn = (answer: unknown): boolean | null => {
  const enabled = field(answer, "enabled");
  return typeof enabled === "boolean" ? enabled : null;
};

export interface V3Setup {
  qr: string;
  secret: string;
  backupCodes: string[];
}

const codes = (value: unknown): string[] | null =>
  Array.isArray(value) ? value.filter((c): c is string => typeof c === "string") : null;

export function readSetup(answer: unknown): V3Setup | null {
  const qr = field(answer, "qr_base64");
  const secret = field(answer, "secret");
  if (typeof qr !== "string" || typeof secret !== "string") return null;
  return { qr, secret, backupCodes: codes(field(answer, "backup_codes")) ?? [] };
}

export const readBackupCodes = (answer: unknown) => codes(field(answer, "backup_codes"));

/** How many entries a count read found: a list, or the list under {devices} or {sessions}. */
export const countOf = (key: string) => (answer: unknown) => listOf(answer, key)?.length ?? null;

export const meRead = () => v3Read("auth/me", readMe);
export const twoFactorRead = () => v3Read("auth/2fa/status", readTwoFactorOn);
export const anomaliesRead = (): Promise<AnomalyEntry[]> =>
  v3Read(
    `security/anomalies?${new URLSearchParams({ limit: String(V3_ANOMALY_LIMIT) })}`,
    readAnomalies,
  );
export const countsRead = async () => {
  const [devices, sessions] = await Promise.all([
    v3Read("devices", countOf("devices")),
    v3Read("devices/sessions", countOf("sessions")),
  ]);
  return { devices, sessions };
};

/** The code as the box takes it: without spaces. */
export const spacelessCode = (code: string) => code.replace(/\s+/g, "");

export { v3Request };

/** The v3 security section's actions; each rejects with the box's words as `v3Request` does. */
export const v3Security = {
  setUp: () => v3Read("auth/2fa/setup", readSetup, { body: {} }),
  verify: (code: string) => v3Request("auth/2fa/verify", { body: { code } }),
  disable: (code: string) => v3Request("auth/2fa/disable", { body: { code } }),
  regenerate: (code: string) =>
    v3Read("auth/2fa/regenerate-backup", readBackupCodes, { body: { code } }),
  letThrough: (identifier: string) =>
    v3Request("security/anomalies/whitelist", { body: { identifier, hours: 24 } }),
};
