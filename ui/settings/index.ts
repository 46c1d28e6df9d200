// The settings pages of both designs, with the account and security panels, and the tables through
// which the other areas' panels plug into them.
export { ClassicSettingsPage } from "./classic/ClassicSettingsPage";
export { V3SettingsPage } from "./v3/V3SettingsPage";
export {
  CLASSIC_SETTINGS_SECTIONS,
  V3_SETTINGS_GROUPS,
  V3_SECTION_KEY,
  type ClassicSectionId,
  type V3SectionId,
} from "./sections";
export type {
  ClassicPanelProps,
  ClassicSettingsPanels,
  SettingsProps,
  V3SectionProps,
  V3SettingsSections,
} from "./types";
export { UpdatesPanel } from "./classic/UpdatesPanel";
export { deviceDisplayName } from "./security";
export { V3UpdatesSection } from "./v3/V3UpdatesSection";
export { MetricsPage } from "./v3/MetricsPage";
export { PersonalityPanel } from "./classic/PersonalityPanel";
export { V3PersonalitySection } from "./v3/V3PersonalitySection";
export { AppearancePanel } from "./classic/AppearancePanel";
export { V3AppearanceSection } from "./v3/V3AppearanceSection";
export { NotificationsPanel } from "./classic/NotificationsPanel";
export { V3NotificationsSection } from "./v3/V3NotificationsSection";
export { V3BriefingSection } from "./v3/V3BriefingSection";
export { LearnedPanel } from "./classic/LearnedPanel";
export { V3LearnedSection } from "./v3/V3LearnedSection";
export { ApiKeysPanel } from "./access/ApiKeysPanel";
export { BusinessRolesPanel } from "./access/BusinessRolesPanel";
export { TONE_PRESETS, type TonePreset } from "./personality";
