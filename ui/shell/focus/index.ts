// Where the keyboard's focus goes when what held it leaves, and the dialogs' focus scope.
export { createFocusKeeper, focusIsFree, focusKeeper } from "./focusKeeper";
export type { FocusKeeper, FocusScope } from "./focusKeeper";
export { canTakeFocus, FOCUSABLE, firstTarget, focusTargets, nearestTarget } from "./focusPlaces";
export { useFocusKeeper, useModalFocus } from "./useModalFocus";
export type { ModalFocusOptions } from "./useModalFocus";
