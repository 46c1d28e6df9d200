// The v3 pages' request function and their kit of blocks: cards, rows, controls, notices, the
// confirmation card for dangerous actions and the queue of short notices with undo.
export {
  v3Read,
  v3Request,
  v3ErrorText,
  v3FailureText,
  v3Value,
  integrationsErrorText,
  V3RequestError,
  UNREACHABLE_TEXT,
  UNREADABLE_TEXT,
} from "./request";
export type { V3Method, V3RequestOptions } from "./request";
export { v3DateLabel } from "./dateLabel";
export {
  V3Badge,
  V3Card,
  V3ErrorRow,
  V3Explain,
  V3Loading,
  V3Mono,
  V3Notice,
  V3Progress,
  V3Row,
  V3StackRow,
} from "./layout";
export type { V3CardProps, V3RowProps } from "./layout";
export { V3Button, V3Chips, V3Segmented, V3Switch } from "./controls";
export type {
  V3ButtonKind,
  V3ButtonProps,
  V3ChipsProps,
  V3SegmentedProps,
  V3SwitchProps,
} from "./controls";
export { V3ConfirmCard } from "./ConfirmCard";
export type { V3ConfirmCardProps } from "./ConfirmCard";
export { useV3Toasts, TOAST_BOTTOM_PX } from "./useV3Toasts";
export type { V3ToastOptions, V3Toasts, V3ToastsPlacement } from "./useV3Toasts";
export type { V3ToastAction } from "./toasts";
export { TOAST_MS, UNDO_TOAST_MS } from "./toasts";
export type { V3Avatar, V3Confirmation, V3Field, V3Insignia, V3Option, V3Tone } from "./types";
