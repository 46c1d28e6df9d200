// Web storage for every other module: a failure to read (storage off, quota, privacy mode) reads as
// an absent key, and a failure to write is dropped, so no screen throws over its settings.

function read(storage: () => Storage, key: string): string | null {
  try {
    return storage().getItem(key);
  } catch {
    return null;
  }
}

function write(storage: () => Storage, key: string, value: string): boolean {
  try {
    storage().setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

function remove(storage: () => Storage, key: string): void {
  try {
    storage().removeItem(key);
  } catch {
    // Nothing to undo: the key stays as it was.
  }
}

const local = () => window.localStorage;
const session = () => window.sessionStorage;

export const readStorage = (key: string) => read(local, key);
export const writeStorage = (key: string, value: string) => write(local, key, value);
export const removeStorage = (key: string) => remove(local, key);
export const readSession = (key: string) => read(session, key);
export const writeSession = (key: string, value: string) => write(session, key, value);
export const removeSession = (key: string) => remove(session, key);

function clearExcept(storage: () => Storage, keep: ReadonlySet<string>): void {
  try {
    const store = storage();
    const keys = Array.from({ length: store.length }, (_, at) => store.key(at));
    for (const key of keys) if (key !== null && !keep.has(key)) store.removeItem(key);
  } catch {
    // Storage that cannot be listed holds nothing this page can remove either.
  }
}

/** Empties local and session storage but for the given keys, which stay where they are. */
export function clearStoragesExcept(keep: readonly string[]): void {
  const kept = new Set(keep);
  clearExcept(local, kept);
  clearExcept(session, kept);
}
