// The tab's items session: the id under which the box keeps the actions that "Deshacer" undoes.
// Made once per browser tab, by whichever screen needs it first.
import { readSession, writeSession } from "../../platform";

export const ITEMS_SESSION_KEY = "_items_session";

export function ensureItemsSession(): string {
  const known = readSession(ITEMS_SESSION_KEY);
  if (known) return known;
  const id =
    typeof crypto.randomUUID === "function"
      ? crypto.randomUUID()
      : Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) =>
          b.toString(16).padStart(2, "0"),
        ).join("");
  writeSession(ITEMS_SESSION_KEY, id);
  return id;
}
