// The cloud screens' own rules: the cap, inbox names, usage levels and sizes, the v3 activity line
// and the verification's texts.
import { describe, expect, it } from "vitest";
import {
  activityLine,
  auditQuery,
  barWidth,
  capToSend,
  failedVerification,
  inboxSize,
  readAuditEntry,
  readVerification,
  resourceLabel,
  usageLevel,
  usageSize,
  verificationText,
  withoutStamp,
  type AuditEntry,
} from "./rules";

describe("daily cap", () => {
  it.each([
    ["0", undefined],
    ["-3", undefined],
    ["abc", undefined],
    ["", undefined],
    ["2.5", undefined],
    ["30", 30],
    [" 20 ", 20],
  ])("%j sends %s", (value, cap) => expect(capToSend(value)).toBe(cap));
});

describe("inbox names", () => {
  it.each([
    ["20260101T120000Z__factura.pdf", "factura.pdf"],
    ["factura.pdf", "factura.pdf"],
    ["20260101T1200Z__x.pdf", "20260101T1200Z__x.pdf"],
    ["20260101T120000Z_x.pdf", "20260101T120000Z_x.pdf"],
  ])("%s shows %s", (name, shown) => expect(withoutStamp(name)).toBe(shown));
});

describe("usage", () => {
  it.each([
    [74.9, "ok"],
    [75, "near"],
    [94.9, "near"],
    [95, "full"],
  ])("%d %% is %s", (pct, level) => expect(usageLevel(pct)).toBe(level));

  it("caps the bar and writes sizes in powers of 1024 and 1000", () => {
    expect(barWidth(130)).toBe(100);
    expect(barWidth(-1)).toBe(0);
    expect([500, 1536, 5 * 1024 ** 2, 1.5 * 1024 ** 3].map(usageSize)).toEqual([
      "500 B",
      "1.5 KB",
      "5.0 MB",
      "1.50 GB",
    ]);
    expect([10, 1500, 2_500_000, 3_200_000_000].map(inboxSize)).toEqual([
      "1 KB",
      "2 KB",
      "2.5 MB",
      "3.2 GB",
    ]);
  });
});

const entry = (fields: Partial<AuditEntry>): AuditEntry => ({
  ...(readAuditEntry({ seq: 1 }) as AuditEntry),
  ...fields,
});
const viewer = { userId: "u-ana", firstName: "Ana", assistant: "Velmora" };

describe("activity lines", () => {
  it.each([
    [
      "/data/cloud/users/0f7c2a9e-1111-4222-8333-944445555666/documents/a.pdf",
      "Documentos › a.pdf",
    ],
    ["data/cloud/users/u1/images/viaje/f.jpg", "Imágenes › viaje › f.jpg"],
    ["users/u1/otros/x", "otros › x"],
    ["/tmp/x", "tmp › x"],
  ])("%s reads %s", (resource, label) => expect(resourceLabel(resource)).toBe(label));

  it.each([
    [{ user_id: "u-ana", action: "read" }, "12 may     leído       Ana       "],
    [
      { user_id: "", channel: "agent", action: "send_external" },
      "12 may     envío       Velmora   ",
    ],
    [{ user_id: "u-luis", action: "delete" }, "12 may     borrado     otra persona"],
    [{ user_id: "", channel: "telegram", action: "odd" }, "12 may     odd         telegram  "],
  ])("%o", (fields, start) => {
    const line = activityLine(
      entry({ ...fields, resource: "users/u/documents/a.pdf" }),
      "12 may",
      viewer,
    );
    expect(line.startsWith(start)).toBe(true);
    expect(line.endsWith("Documentos › a.pdf")).toBe(true);
  });

  it("keeps a space after a value as wide as its column", () => {
    const line = activityLine(entry({ user_id: "u-ana", action: "read" }), "16/12 10:17", viewer);
    expect(line.startsWith("16/12 10:17 leído")).toBe(true);
  });

  it("builds the query with every filter encoded", () => {
    expect(
      auditQuery({ limit: 50, beforeSeq: 51, action: "a&b", since: "2026-01-01T00:00:00Z" }),
    ).toBe("limit=50&before_seq=51&action=a%26b&since=2026-01-01T00%3A00%3A00Z");
  });
});

describe("verification", () => {
  it.each([
    [{ ok: true, rows: 12 }, "Cadena íntegra · 12 entradas verificadas"],
    [{ ok: false, rows: 12, broken_at_seq: 7, reason: "hash" }, "Cadena rota en seq=7 · hash"],
    [{ ok: false, reason: "vacío" }, "Cadena rota · vacío"],
  ])("%o", (answer, text) => expect(verificationText(readVerification(answer))).toBe(text));

  it("says a failed request is not a broken chain", () => {
    expect(verificationText(failedVerification("Error 500"))).toBe(
      "No pude verificar la cadena · Error 500",
    );
  });
});
