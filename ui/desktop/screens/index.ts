// The desktop agent's screens: the confirmation dialogs and the desktop settings of both designs.
export { ConfirmCard, COUNTDOWN_TICK_MS } from "./ConfirmCard";
export type { ConfirmCardProps } from "./ConfirmCard";
export { DesktopConfirmDialog } from "./DesktopConfirmDialog";
export { DesktopSettingsPanel, CLASSIC_APP_LIMIT } from "./DesktopSettingsPanel";
export type { DesktopSettingsPanelProps, DesktopThemeControls } from "./DesktopSettingsPanel";
export { DesktopSection, V3_APP_LIMIT, OUTSIDE_HOST_TEXT } from "./DesktopSection";
export type { DesktopSectionProps } from "./DesktopSection";
export { MainConfirmCard, MainDesktopSection } from "./mainWindow";
