// What a box in trouble sends: lines of a streamed answer that no reader can use, and notifications
// that are incomplete or far larger than any the box means to send. The connection faults (a box
// that went away, a socket closed with a code, a stream cut in the middle) are the server's own
// controls: `box.outage`, `SocketRecord.close` and a step's `cutOff`.
import { chatLine } from "./routes/chat";

/** A line that is not JSON: an object cut before its end, then the line feed. */
export const malformedLine = '{"type":"text","content":"sin cerrar\n';

/** A well-formed line of a kind no reader knows. */
export const unknownKindLine = chatLine({ type: "destello", content: "nada que mostrar" });

/** A notification with nothing but its type: no id, no content, no sender, no date. */
export const bareNotification = (type = "task_assigned") => ({ type });

/** A notification whose content is `bytes` long (ASCII, so characters and bytes agree). */
export function hugeNotification(id: string, bytes = 1024 * 1024) {
  const head = `Aviso enorme ${id}: `;
  return {
    type: "info",
    id,
    content: head + "x".repeat(Math.max(0, bytes - head.length)),
    sender_name: "Velmora",
    created_at: new Date().toISOString(),
  };
}
