// The box's public status, read without a session: the signed-out pages take its owner's name.
import { boxExchange, plainFetch } from "../client";

/** The status answer, or null when the box gives none (or not one that reads). */
export async function readBoxStatus(): Promise<Record<string, unknown> | null> {
  const reply = await boxExchange("auth/status", { request: plainFetch });
  return reply.ok && reply.value && typeof reply.value === "object"
    ? (reply.value as Record<string, unknown>)
    : null;
}
