// One table of the screens: which tab shows each, which workspace roles may see it, and its page
// in each design. Pages load on demand, so a window downloads only the screens it opens; a screen
// is added here as it lands, and the shells read the table instead of naming screens themselves.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";

import type { TabId, WorkspaceRole } from "../shell/frame";

export type { TabId, WorkspaceRole };

export const WORKSPACE_ROLES: readonly WorkspaceRole[] = ["owner", "admin", "operator", "viewer"];

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- each page keeps its own props, which the shell that mounts it knows
type LazyPage = LazyExoticComponent<ComponentType<any>>;

export interface Screen {
  id: string;
  /** The tab that shows it, or null for a piece the shells place over or beside the tabs. */
  tab: TabId | null;
  /** Who may see it: these workspace roles once signed in, or the front pages before a sign-in. */
  roles: readonly WorkspaceRole[] | "signed-out";
  /** The page in the classic design; null where this design shows the same state its own way. */
  classic: LazyPage | null;
  /** The page in the v3 design; null where this design shows the same state its own way. */
  v3: LazyPage | null;
}

// Through the notifications area's entry, as every other subsystem reaches it.
const notificationView = <
  K extends "ConnectionBubble" | "NceOverlay" | "NotificationPanel" | "RemPill",
>(
  name: K,
) => lazy(() => import("../shell/notifications").then((area) => ({ default: area[name] })));

const NotificationPanel = notificationView("NotificationPanel");

export const SCREENS: readonly Screen[] = [
  {
    // The lost-connection bubble over the classic kiosk page; the v3 kiosk page reads the same
    // reachability into its own notice.
    id: "kiosk-connection",
    tab: null,
    roles: "signed-out",
    classic: notificationView("ConnectionBubble"),
    v3: null,
  },
  {
    // Opened from the header's "Notificaciones" in both designs.
    id: "notifications",
    tab: null,
    roles: WORKSPACE_ROLES,
    classic: NotificationPanel,
    v3: NotificationPanel,
  },
  {
    // The classic shell's nightly processing: the overlay in place of chat and landing, and the
    // pill beside every tab; the v3 title bar shows it as one of its notices.
    id: "nce-overlay",
    tab: null,
    roles: WORKSPACE_ROLES,
    classic: notificationView("NceOverlay"),
    v3: null,
  },
  {
    id: "rem-pill",
    tab: null,
    roles: WORKSPACE_ROLES,
    classic: notificationView("RemPill"),
    v3: null,
  },
];
