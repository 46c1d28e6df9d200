// The classic design's shared dialogs and the file-mention picker of the chat input.
export { BodyPortal } from "./BodyPortal";
export { ModalDialog } from "./ModalDialog";
export type { ModalDialogProps, ModalSize } from "./ModalDialog";
export { ConfirmDialog } from "./ConfirmDialog";
export type { ConfirmDialogProps, ConfirmIconVariant, ConfirmVariant } from "./ConfirmDialog";
export { PathMentionDropdown } from "./PathMentionDropdown";
export type { PathMentionDropdownProps, PathMentionHandle } from "./PathMentionDropdown";
export { MENTION_LIMIT } from "./mention";
export type { MentionRow } from "./mention";
export { firstFocusable, focusIsFree, useArrivalFocus } from "./pageFocus";
