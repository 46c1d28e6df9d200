// The trusted-device token lets a second-factor sign-in skip the code on this device, so it is a
// credential: at rest it is only ever AES-GCM ciphertext, under a key that cannot be exported and
// lives in IndexedDB. Without IndexedDB or Web Crypto the token is simply not kept.
import { readStorage, removeStorage, writeStorage } from "../../platform";

const TOKEN_KEY = "_dt";
const EXPIRY_KEY = "_dte";
const DB_NAME = "velmora-secure";
const DB_STORE = "keys";
const KEY_ID = "trust-key";

function openDb(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(DB_STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function idb<T>(db: IDBDatabase, mode: IDBTransactionMode, op: (s: IDBObjectStore) => IDBRequest) {
  return new Promise<T>((resolve, reject) => {
    const request = op(db.transaction(DB_STORE, mode).objectStore(DB_STORE));
    request.onsuccess = () => resolve(request.result as T);
    request.onerror = () => reject(request.error);
  });
}

let keyPromise: Promise<CryptoKey> | null = null;

function trustKey(): Promise<CryptoKey> {
  if (!keyPromise) {
    keyPromise = (async () => {
      const db = await openDb();
      try {
        const found = await idb<CryptoKey | undefined>(db, "readonly", (s) => s.get(KEY_ID));
        if (found) return found;
        const key = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, [
          "encrypt",
          "decrypt",
        ]);
        await idb(db, "readwrite", (s) => s.put(key, KEY_ID));
        return key;
      } finally {
        db.close();
      }
    })();
    keyPromise.catch(() => {
      keyPromise = null;
    });
  }
  return keyPromise;
}

function toBase64(bytes: Uint8Array): string {
  let text = "";
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text);
}

function fromBase64(text: string): Uint8Array {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

async function seal(plain: string): Promise<string> {
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const data = new TextEncoder().encode(plain);
  const sealed = await crypto.subtle.encrypt({ name: "AES-GCM", iv }, await trustKey(), data);
  const out = new Uint8Array(iv.length + sealed.byteLength);
  out.set(iv);
  out.set(new Uint8Array(sealed), iv.length);
  return toBase64(out);
}

async function unseal(stored: string): Promise<string> {
  const bytes = fromBase64(stored);
  const plain = await crypto.subtle.decrypt(
    { name: "AES-GCM", iv: bytes.slice(0, 12) },
    await trustKey(),
    bytes.slice(12),
  );
  return new TextDecoder().decode(plain);
}

/** Epoch milliseconds of an expiry given as decimal epoch ms or as a date text; NaN when neither. */
export function expiryMillis(value: string): number {
  return /^\d+$/.test(value.trim()) ? Number(value.trim()) : Date.parse(value);
}

export function clearTrustToken(): void {
  removeStorage(TOKEN_KEY);
  removeStorage(EXPIRY_KEY);
}

/** Keeps the token and its expiry, both sealed; nothing is kept where sealing is not possible. */
export async function setTrustToken(token: string, expiresAt: string | number): Promise<void> {
  try {
    const [sealedToken, sealedExpiry] = await Promise.all([seal(token), seal(String(expiresAt))]);
    writeStorage(TOKEN_KEY, sealedToken);
    writeStorage(EXPIRY_KEY, sealedExpiry);
  } catch {
    clearTrustToken();
  }
}

/** The trusted-device token, or null; an expired or unreadable pair is removed. */
export async function getTrustToken(now = Date.now()): Promise<string | null> {
  const sealedToken = readStorage(TOKEN_KEY);
  const sealedExpiry = readStorage(EXPIRY_KEY);
  if (!sealedToken || !sealedExpiry) return null;
  try {
    const [token, expiry] = await Promise.all([unseal(sealedToken), unseal(sealedExpiry)]);
    const at = expiryMillis(expiry);
    if (Number.isFinite(at) && at <= now) {
      clearTrustToken();
      return null;
    }
    return token;
  } catch {
    clearTrustToken();
    return null;
  }
}
