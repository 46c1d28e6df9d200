export { ConnectionBubble } from "./ConnectionBubble";
export { NceOverlay } from "./NceOverlay";
export { NotificationPanel } from "./NotificationPanel";
export type { NotificationPanelProps, PanelNotification } from "./NotificationPanel";
export { NotificationToast } from "./NotificationToast";
export type { NotificationToastProps } from "./NotificationToast";
export { RemPill } from "./RemPill";
