// The small pieces every area's pages share, with no design of their own.
export { firstClickOnly } from "./clicks";
export { mapLimited } from "./limited";
export { useVirtualRows, VirtualList, VIRTUAL_FROM } from "./virtualList";
export type { VirtualItem, VirtualListProps, VirtualRowsOptions, VirtualSlot } from "./virtualList";
