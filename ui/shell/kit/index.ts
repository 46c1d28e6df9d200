// The small pieces every area's pages share, with no design of their own.
export { firstClickOnly } from "./clicks";
export { mapLimited } from "./limited";
export { copyText, useCopied } from "./copyText";
export { useFleeting, useMomentFlag } from "./moment";
// The classic panels' blocks: a card, buttons and the field look, in both themes.
export { Button, Card, ErrorText, fieldClass, mutedClass } from "./classicForm";
export { MONTHS, seenAgo, SHORT_MONTHS, WEEKDAYS } from "./spanishDates";
export { BACK_MS, RETRY_FROM, RetryCountdown, type CountdownTimers } from "./retryCountdown";
export { cx } from "./cx";
export { useOpenSet } from "./openSet";
export {
  samePlace,
  samePropsAndPlace,
  useVirtualRows,
  VirtualList,
  VIRTUAL_FROM,
} from "./virtualList";
export type {
  VirtualItem,
  VirtualListHandle,
  VirtualListProps,
  VirtualRowsOptions,
  VirtualSlot,
} from "./virtualList";
export { onRovingKeyDown, rovingIndex, rovingTabIndex } from "./roving";
// Reads through the one query cache, keyed per profile and workspace, and actions behind a button.
export {
  boxQueryKey,
  invalidateBoxQuery,
  queryClient,
  ReadFailure,
  sessionScope,
  useBoxQuery,
  useSessionScope,
  type BoxQuery,
} from "./boxQuery";
export { useBoxPages, type BoxPages, type BoxPagesResult } from "./boxPages";
export {
  messageOr,
  useBusyAction,
  type Action,
  type BusyAction,
  type BusyOptions,
} from "./busyAction";
export { CLASSIC_UNREACHABLE, CLASSIC_UNREADABLE, classicFailureText } from "./classicWords";
