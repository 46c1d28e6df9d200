// The small pieces every area's pages share, with no design of their own.
export { firstClickOnly } from "./clicks";
export { mapLimited } from "./limited";
export { createFocusKeeper, focusIsFree, focusKeeper } from "./focusKeeper";
export type { FocusKeeper, FocusScope } from "./focusKeeper";
export { canTakeFocus, FOCUSABLE, firstTarget, focusTargets, nearestTarget } from "./focusPlaces";
export { useFocusKeeper, useModalFocus } from "./useModalFocus";
export type { ModalFocusOptions } from "./useModalFocus";
