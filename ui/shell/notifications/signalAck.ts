// The answer the island gives a WhatsApp signal (attended, dismissed…), sent from the main window.
import { boxExchange } from "../client";

/** True when the box took the action; any failure leaves the island's notice as it was. */
export async function ackSignal(signalId: string, action: string): Promise<boolean> {
  const reply = await boxExchange(`whatsapp/signals/${encodeURIComponent(signalId)}/${action}`, {
    body: {},
    answer: "text",
  });
  return reply.ok;
}
