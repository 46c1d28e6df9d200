// The two bubbles that stand in for an answer the box did not give: the rest notice while the box
// runs its nightly processing (423) and the connection error. Both carry a local mark, so they are
// never saved nor sent back as history.
import { newMessageId } from "./ids";
import type { ChatMessage } from "./types";

export const REST_TEXT = "Estoy en Fase REM, vuelvo en unos minutos.";
export const CONNECTION_ERROR_TEXT =
  "_Error al conectar con el servidor. Asegúrate de que la API esté en el puerto 8080._";

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * The rest bubble that takes the empty answer's place for a 423 body: its `detail` object, or the
 * body itself, says why and for how long.
 */
export function restBubble(body: unknown, placeholder: ChatMessage): ChatMessage {
  const outer = isObject(body) ? body : {};
  const inner = isObject(outer.detail) ? outer.detail : outer;
  // A text `detail` is the box's usual way to word a refusal.
  const message =
    typeof inner.message === "string" && inner.message !== ""
      ? inner.message
      : typeof outer.detail === "string" && outer.detail !== ""
        ? outer.detail
        : REST_TEXT;
  const meta: ChatMessage["meta"] = {
    rem: true,
    reason: typeof inner.reason === "string" && inner.reason !== "" ? inner.reason : "rem_active",
  };
  if (typeof inner.remaining_seconds === "number") meta.remainingSeconds = inner.remaining_seconds;
  return { ...placeholder, content: message, meta };
}

export const errorBubble = (timestamp: string): ChatMessage => ({
  id: newMessageId(),
  role: "assistant",
  content: CONNECTION_ERROR_TEXT,
  timestamp,
  meta: { error: true },
});
