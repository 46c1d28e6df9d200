export * from "./bridge/commands";
export * from "./bridge/fileIntent";
export * from "./bridge/bridges";
export * from "./bridge/fullscreen";
export * from "./bridge/identity";
export * from "./bridge/shortcuts";
export * from "./bridge/titlebar";
export * from "./bridge/trayIcon";
