export * from "./presets";
export * from "./classicTheme";
export * from "./v3Theme";
export * from "./contrast";
