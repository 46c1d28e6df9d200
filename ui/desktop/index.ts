export * from "./commands";
export * from "./fileIntent";
export * from "./bridges";
export * from "./fullscreen";
export * from "./identity";
export * from "./shortcuts";
export * from "./titlebar";
export * from "./trayIcon";
