// The signed-in app's two frames: the classic sidebar shell and the v3 shell with its own title
// bar, their tabs by role, and the hooks they run on.
export { ClassicShell } from "./ClassicShell";
export type { ClassicShellProps } from "./ClassicShell";
export { ClassicVoiceNowBar } from "./ClassicVoiceNowBar";
export type { ClassicVoiceNowBarProps } from "./ClassicVoiceNowBar";
export { SilentModeButton } from "./SilentModeButton";
export { V3Shell } from "./V3Shell";
export type { V3PageProps, V3Pages, V3ShellProps } from "./V3Shell";
export { TITLE_BAR_HEIGHT, V3TitleBar } from "./V3TitleBar";
export type { V3TitleBarProps } from "./V3TitleBar";
export { V3VoiceNowBar } from "./V3VoiceNowBar";
export type { V3VoiceNowBarProps } from "./V3VoiceNowBar";
export {
  classicTabs,
  personaTypeOf,
  roleTabs,
  v3Tabs,
  visibleClassicTabs,
  visibleV3Tabs,
  workspaceRoleOf,
} from "./tabs";
export type { ClassicTab, PersonaType, TabId, V3NavEntry, V3Tab, WorkspaceRole } from "./tabs";
export { formatSilentLeft, silentModeDurations, silentNoticeText } from "./silent";
export type { SilentModeDuration } from "./silent";
export { titleBarNotices } from "./notices";
export type { BoxConnectionState, V3Notice, V3NoticeClass } from "./notices";
export { useBoxConnection } from "./useBoxConnection";
export type { BoxConnection } from "./useBoxConnection";
export { COUNTS_EVENT, readPendingCounts, usePendingCounts } from "./usePendingCounts";
export type { PendingCounts } from "./usePendingCounts";
export { useV3Layout } from "./useV3Layout";
export type { V3Height, V3Layout, V3Width } from "./useV3Layout";
export { useOwnTitleBar, useWindowMaximized } from "./windowFrame";
