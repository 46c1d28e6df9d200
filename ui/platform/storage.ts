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
