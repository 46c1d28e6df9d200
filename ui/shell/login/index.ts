// The signed-out pages of both designs and the classic dialog for switching profiles, with the
// rules that sort, label and draw a profile.
export { ClassicLoginPage } from "./ClassicLoginPage";
export type { ClassicLoginPageProps } from "./ClassicLoginPage";
export { SignedOutV3 } from "./SignedOutV3";
export type { SignedOutV3Props, V3KioskSlotProps } from "./SignedOutV3";
export { V3LoginPage } from "./V3LoginPage";
export type { V3LoginPageProps } from "./V3LoginPage";
export { ProfileSwitchDialog, SWITCH_NEEDS_2FA_TEXT } from "./ProfileSwitchDialog";
export type { ProfileSwitchDialogProps } from "./ProfileSwitchDialog";
export { SwitchPinPad } from "./SwitchPinPad";
export type { SwitchPinPadProps } from "./SwitchPinPad";
export { ProfileAvatar } from "./ProfileAvatar";
export type { ProfileAvatarProps } from "./ProfileAvatar";
export { avatarColours } from "./avatar";
export { classicRoleLabel, isAdminLevel, roleLabel, v3RoleGroup, v3RoleLabel } from "./roles";
export type { LoginProfile, RoleFields, V3Group } from "./roles";
export { loginErrorText } from "./errors";
export { v3LayoutPoint } from "./layout";
export type { V3Layout } from "./layout";
export type { SignInCallbacks } from "./types";
