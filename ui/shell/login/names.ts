// Who the v3 signed-out pages name: the space's owner and the assistant.
import type { LoginProfile } from "./roles";

const firstWord = (text: unknown) =>
  typeof text === "string" ? (text.trim().split(/\s+/)[0] ?? "") : "";

const filled = (text: unknown) => (typeof text === "string" && text.trim() ? text.trim() : "");

/** The owner the box names, else the first administrator or owner profile, else the kiosk's space. */
export function spaceOwner(
  statusOwner: unknown,
  profiles: readonly LoginProfile[],
  kioskWorkspace: unknown,
): string {
  const fromStatus = firstWord(statusOwner);
  if (fromStatus) return fromStatus;
  const admin = profiles.find((p) => p.role === "admin" || p.workspace_role === "owner");
  const fromProfile = firstWord(admin?.name);
  if (fromProfile) return fromProfile;
  return filled(kioskWorkspace);
}

/** The assistant's name: the kiosk session's, else the one the app knows, else "Velmora". */
export const assistantName = (kioskAgent: unknown, agentName: unknown) =>
  filled(kioskAgent) || filled(agentName) || "Velmora";
