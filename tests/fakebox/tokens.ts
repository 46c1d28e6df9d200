// JWT-shaped tokens for the fake box. The signature is a real HMAC so a tampered or foreign token
// is refused the way a real box would refuse it; the expiry follows the box's movable clock.
import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";

export interface AccessClaims {
  sub: string;
  ws: string | null;
  dev: string | null;
  kind: "user" | "kiosk";
  iat: number;
  exp: number;
  jti: string;
}

const SECRET = randomBytes(32);

function b64url(data: string | Buffer): string {
  return Buffer.from(data).toString("base64url");
}

function sign(input: string): string {
  return createHmac("sha256", SECRET).update(input).digest("base64url");
}

export function makeJwt(claims: AccessClaims): string {
  const head = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
  const body = b64url(JSON.stringify(claims));
  return `${head}.${body}.${sign(`${head}.${body}`)}`;
}

/** The claims of a token this box signed and that has not expired at `nowMs`, else null. */
export function verifyJwt(token: string, nowMs: number): AccessClaims | null {
  const parts = token.split(".");
  if (parts.length !== 3) return null;
  const expected = Buffer.from(sign(`${parts[0]}.${parts[1]}`));
  const given = Buffer.from(parts[2]);
  if (expected.length !== given.length || !timingSafeEqual(expected, given)) return null;
  try {
    const claims = JSON.parse(Buffer.from(parts[1], "base64url").toString("utf8")) as AccessClaims;
    return claims.exp * 1000 > nowMs ? claims : null;
  } catch {
    return null;
  }
}

export function randomToken(prefix: string): string {
  return `${prefix}_${randomBytes(18).toString("base64url")}`;
}
