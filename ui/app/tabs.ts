// The signed-in app's tabs as a view of the workspace role: which tabs a role may stay on, and the
// deeplinks of the other windows that select a tab. Every access check is still the box's; a tab
// that is not shown only spares the user a page whose requests the box would refuse.
import { roleTabs, type TabId, type WorkspaceRole } from "../shell/frame";

export const TAB_IDS: readonly TabId[] = [
  "landing",
  "chat",
  "calendar",
  "items",
  "dashboard",
  "myfiles",
  "files",
  "memory",
  "integrations",
  "whatsapp-signals",
  "pendings",
  "smarthome",
  "business",
  "agents",
  "alarms",
  "settings",
];

export function isTabId(value: string): value is TabId {
  return (TAB_IDS as readonly string[]).includes(value);
}

/** The tab the app shows for a wanted tab: itself when the role may stay on it, else chat. */
export function guardTab(tab: string, role: WorkspaceRole): string {
  const allowed = roleTabs[role];
  return allowed.length === 0 || (allowed as readonly string[]).includes(tab) ? tab : "chat";
}

const ISLAND_PATHS: Readonly<Record<string, TabId>> = {
  "/whatsapp-signals": "whatsapp-signals",
  "/pendings": "pendings",
  "/landing": "landing",
};

/** The tab an "island:open" payload selects, or null for another path or a payload not a text. */
export function tabOfIslandPath(payload: unknown): TabId | null {
  if (typeof payload !== "string") return null;
  const path = payload.split("?", 1)[0] ?? "";
  return Object.hasOwn(ISLAND_PATHS, path) ? (ISLAND_PATHS[path] ?? null) : null;
}
