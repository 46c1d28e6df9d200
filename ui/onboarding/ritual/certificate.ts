// The birth certificate: a random id, a seed derived from it and a short code the user can read
// out. It stays on this computer; nothing sends it anywhere.
import { readStorage, writeStorage } from "../../platform";
import type { UseCase } from "./steps";

export const CERTIFICATE_KEY = "birth_certificate.v1";
/** This edition's mark: the prefix of every short code and the footer's "Velmora 1 · V1". */
export const EDITION = "V1";

export interface BirthCertificate {
  uuid: string;
  seed: string;
  ownerName: string;
  agentName: string;
  useCase: UseCase;
  themeId: string;
  issuedAt: string;
  shortCode: string;
}

const hex = (bytes: Uint8Array) => [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("");

/** 32 lower-case hex digits: a random UUID without its dashes, or 16 random bytes. */
export function newUuid(source: Partial<Crypto> | undefined = globalThis.crypto): string {
  if (typeof source?.randomUUID === "function") return source.randomUUID().replaceAll("-", "");
  const bytes = new Uint8Array(16);
  if (typeof source?.getRandomValues === "function") source.getRandomValues(bytes);
  else for (let i = 0; i < 16; i += 1) bytes[i] = Math.floor(Math.random() * 256);
  return hex(bytes);
}

/** Eight FNV-1a rounds over the text, each from its own offset, for pages without a digest. */
export function fnvSeed(text: string): string {
  let out = "";
  for (let round = 0; round < 8; round += 1) {
    let h = (2166136261 ^ Math.imul(round, 2654435761)) >>> 0;
    for (let i = 0; i < text.length; i += 1) {
      h ^= text.charCodeAt(i);
      h = Math.imul(h, 16777619) >>> 0;
    }
    out += h.toString(16).padStart(8, "0");
  }
  return out;
}

/** 64 hex digits: the SHA-256 of the id, or the FNV fallback where the page has no digest. */
export async function seedOf(
  uuid: string,
  subtle: SubtleCrypto | null = globalThis.crypto?.subtle ?? null,
): Promise<string> {
  if (subtle && typeof subtle.digest === "function") {
    try {
      const digest = await subtle.digest("SHA-256", new TextEncoder().encode(uuid));
      return hex(new Uint8Array(digest));
    } catch {
      // An insecure page may refuse the digest; the fallback still gives a stable seed.
    }
  }
  return fnvSeed(uuid);
}

export const shortCodeOf = (seed: string, issuedAt: Date) =>
  `${EDITION}-${seed.slice(0, 4).toUpperCase()}-${issuedAt.getFullYear()}`;

export interface CertificateInput {
  ownerName: string;
  agentName: string;
  useCase: UseCase;
  themeId: string;
}

export async function createCertificate(
  input: CertificateInput,
  now = new Date(),
  uuid = newUuid(),
): Promise<BirthCertificate> {
  const seed = await seedOf(uuid);
  return {
    uuid,
    seed,
    ownerName: input.ownerName,
    agentName: input.agentName.trim() || "Velmora",
    useCase: input.useCase,
    themeId: input.themeId,
    issuedAt: now.toISOString(),
    shortCode: shortCodeOf(seed, now),
  };
}

export function storeCertificate(certificate: BirthCertificate): void {
  writeStorage(CERTIFICATE_KEY, JSON.stringify(certificate));
}

/** The stored certificate, or null when there is none or it does not parse as one. */
export function readCertificate(): BirthCertificate | null {
  const text = readStorage(CERTIFICATE_KEY);
  if (!text) return null;
  try {
    const value = JSON.parse(text) as Partial<BirthCertificate> | null;
    if (value && typeof value.uuid === "string" && typeof value.shortCode === "string")
      return value as BirthCertificate;
  } catch {
    // A damaged record is written over by the next certificate.
  }
  return null;
}
