// The island: its page (loaded on demand by the island window), the main window's side of it and
// the events between the windows.
export { IslandPage } from "./IslandPage";
export { Island } from "./Island";
export * from "./bus";
export * from "./protocol";
export { initMainVisibilitySync, isMainPresent, pushMainVisibility } from "./visibility";
export { IslaPage } from "./IslaPage";
export { Isla } from "./Isla";
export { createIslaStore, inDropZone } from "./islaStore";
