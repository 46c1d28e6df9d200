// The classic page's refusal texts, each from the box's `detail` when it sent one.
import type { Reply } from "./api";

type Failure = Extract<Reply, { ok: false }>;

/** Why registering a bot failed. */
export function botRegisterError(reply: Failure): string {
  if (reply.status === 0) {
    return "No se pudo conectar con el servidor. Verifica que la API esté corriendo.";
  }
  if (reply.status === 404) {
    return "Módulo no disponible — la API necesita reiniciarse para activar los bots.";
  }
  if (reply.status === 403) return "Solo el administrador puede registrar bots.";
  return reply.detail ?? `Error del servidor (${reply.status})`;
}

/** Why no link code came. */
export function linkCodeError(reply: Failure): string {
  if (reply.status === 0) return "No se pudo conectar con el servidor.";
  const error =
    reply.body && typeof reply.body === "object" ? (reply.body as { error?: unknown }).error : null;
  if (typeof error === "string" && error.trim() !== "") return error;
  return reply.detail ?? `Error del servidor (${reply.status})`;
}

export const TOKEN_FORM_REFUSAL = (example: string) =>
  `El formato del token no es válido. Debe verse como ${example}. Copia el token completo que te dio @BotFather.`;
