// The organiser: the calendar and "Mis cosas" in both designs, over the box's events and items.
export { CalendarPage } from "./calendar/CalendarPage";
export { V3CalendarPage } from "./calendar/V3CalendarPage";
export { useEvents } from "./calendar/useEvents";
export type { UseEvents } from "./calendar/useEvents";
export type { CalendarEvent } from "./calendar/events";
export { occursClassic, occursV3 } from "./calendar/events";
export type { OrganiserPageProps } from "./common/pageProps";
export { ItemsPage } from "./items/ItemsPage";
export { V3ItemsPage } from "./items/V3ItemsPage";
export { AlarmsPage } from "./alarms/AlarmsPage";
export { AlarmOverlay } from "./alarms/AlarmOverlay";
export { repeatLabel } from "./alarms/alarms";
export type { Alarm, AlarmFired } from "./alarms/alarms";
export { PendingsPage } from "./pendings/PendingsPage";
export { V3PendingsPage } from "./pendings/V3PendingsPage";
export {
  ChatNotificationsPanel,
  ChatSettingsDialog,
  TasksSettingsPanel,
  V3NotificationsFeed,
} from "./workspace/chatMounts";
export { TaskPanel } from "./workspace/TaskPanel";
export { useWorkspace } from "./workspace/useWorkspace";
export type { UseWorkspace, WorkspaceTask } from "./workspace/useWorkspace";
export { BriefingPanel } from "./briefing/BriefingPanel";
export type { BriefingSettings } from "./briefing/briefing";
