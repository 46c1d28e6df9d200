// The signed-in app's tabs as a view of the workspace role: which tabs a role may stay on, and the
// deeplinks of the other windows that select a tab. Every access check is still the box's; a tab
// that is not shown only spares the user a page whose requests the box would refuse.
import type { Profile, Workspace } from "../shell/client";
import { WORKSPACE_ROLES, type TabId, type WorkspaceRole } from "./screens";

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

/** The tabs each role may stay on; an empty list sets no limit. */
export const roleTabs: Readonly<Record<WorkspaceRole, readonly TabId[]>> = {
  owner: [],
  admin: [],
  operator: ["landing", "chat", "calendar", "items", "myfiles"],
  viewer: ["landing", "chat"],
};

function knownRole(value: unknown): WorkspaceRole | null {
  return (WORKSPACE_ROLES as readonly unknown[]).includes(value) ? (value as WorkspaceRole) : null;
}

/**
 * The signed-in role: the workspace's, else the profile's workspace role, else "owner". A role the
 * app does not know counts as none and the next source is asked.
 */
export function workspaceRoleOf(
  workspace: Pick<Workspace, "role"> | null,
  profile: Pick<Profile, "workspace_role"> | null,
): WorkspaceRole {
  return knownRole(workspace?.role) ?? knownRole(profile?.workspace_role) ?? "owner";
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
