// Ids and stamps the chat makes itself. Box ids of conversations are UUIDs and box ids of messages
// are numbers, so a local id must never look like either.

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** True for an id the box gave a conversation. */
export const isUuid = (id: string | null | undefined): id is string =>
  typeof id === "string" && UUID.test(id);

/** True for a message id the box gave (a decimal number as text). */
export const isBoxMessageId = (id: string): boolean => /^\d+$/.test(id);

function randomBase36(length: number): string {
  const bytes = new Uint8Array(length);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => (b % 36).toString(36)).join("");
}

/** A local message id: random base-36 digits, with at least one letter so it is never numeric. */
export function newMessageId(): string {
  for (;;) {
    const id = randomBase36(10);
    if (!isBoxMessageId(id)) return id;
  }
}

/** A local conversation id: the time in base 36 followed by random base-36 digits. */
export const newLocalConversationId = (now = Date.now()): string =>
  `${now.toString(36)}${randomBase36(6)}`;

const pad = (n: number) => String(n).padStart(2, "0");

/** The local time of day as "HH:MM". */
export const clockStamp = (at: Date = new Date()): string =>
  `${pad(at.getHours())}:${pad(at.getMinutes())}`;
