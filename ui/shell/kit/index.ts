// The small pieces every area's pages share, with no design of their own.
export { firstClickOnly } from "./clicks";
export { mapLimited } from "./limited";
export { onRovingKeyDown, rovingIndex, rovingTabIndex } from "./roving";
