export { NotificationProvider, useNotification, useNotifications } from "./NotificationProvider";
export type { NotificationContextValue, NotificationProviderProps } from "./NotificationProvider";
export { announceNotification, playWavBase64 } from "./announce";
export { NotificationConnection, reconnectDelayMs } from "./connection";
export type { SocketStatus } from "./connection";
export {
  notificationTitles,
  spokenNotificationTypes,
  type IslandNotice,
  type NotificationMessage,
} from "./messages";
export { applyNceEvent, initialNceState, nceStepLabels, type NceLog, type NceState } from "./nce";
export { NCE_BUSY_LABEL, useNceStatus, type NceStatus } from "./useNceStatus";
export { useBoxReachable } from "./useBoxReachable";
export { probeLive } from "./reachability";
export { clock, elapsedSeconds, stampMs } from "./format";
export type { Reachability } from "./reachability";
// The views over that state, which the shells and pages of both designs place.
export { ConnectionBubble } from "./ConnectionBubble";
export { NceOverlay } from "./NceOverlay";
export { NotificationPanel } from "./NotificationPanel";
export type { NotificationPanelProps, PanelNotification } from "./NotificationPanel";
export { NotificationToast } from "./NotificationToast";
export type { NotificationToastProps } from "./NotificationToast";
export { RemPill } from "./RemPill";
