import { beforeEach, describe, expect, it } from "vitest";
import {
  CERTIFICATE_KEY,
  createCertificate,
  fnvSeed,
  newUuid,
  readCertificate,
  seedOf,
  shortCodeOf,
  storeCertificate,
} from "./certificate";

const UUID = "00112233445566778899aabbccddeeff";

describe("the birth certificate", () => {
  beforeEach(() => window.localStorage.clear());

  it("draws 32 lower-case hex digits, with or without randomUUID", () => {
    expect(newUuid()).toMatch(/^[0-9a-f]{32}$/);
    const bytesOnly = {
      getRandomValues: globalThis.crypto.getRandomValues.bind(globalThis.crypto),
    };
    expect(newUuid(bytesOnly as Partial<Crypto>)).toMatch(/^[0-9a-f]{32}$/);
    expect(newUuid(undefined)).toMatch(/^[0-9a-f]{32}$/);
  });

  it("seeds from the SHA-256 of the id", async () => {
    expect(await seedOf(UUID)).toBe(
      "5947d7c33d783f94b3b4c1a96ebc8991ed28f1b069b71e03376cba8caa98a720",
    );
  });

  it("falls back to eight FNV rounds in 32-bit arithmetic where there is no digest", async () => {
    const seed = await seedOf(UUID, null);
    expect(seed).toMatch(/^[0-9a-f]{64}$/);
    expect(seed).toBe(fnvSeed(UUID));
    // Round 0 is plain FNV-1a from its offset basis: "a" is a known value of it.
    expect(fnvSeed("a").slice(0, 8)).toBe("e40c292c");
    // Each round starts elsewhere, so no two stretches repeat.
    expect(new Set(seed.match(/.{8}/g)).size).toBe(8);
  });

  it("reads out as the edition, four digits of the seed and the year", () => {
    expect(shortCodeOf("5947d7c3", new Date(2026, 4, 1))).toBe("V1-5947-2026");
  });

  it("is stored whole, and a damaged record reads as none", async () => {
    const made = await createCertificate(
      { ownerName: "Marta", agentName: " ", useCase: "personal", themeId: "ocean" },
      new Date("2026-03-01T10:00:00Z"),
      UUID,
    );
    expect(made.agentName).toBe("Velmora");
    expect(made.shortCode).toBe("V1-5947-2026");
    storeCertificate(made);
    expect(readCertificate()).toEqual(made);
    window.localStorage.setItem(CERTIFICATE_KEY, "{not json");
    expect(readCertificate()).toBeNull();
  });
});
