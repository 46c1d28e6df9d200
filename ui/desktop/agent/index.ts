export * from "./allowlist";
export * from "./catalog";
export * from "./permissions";
export * from "./confirm";
export * from "./boxRequests";
export * from "./agent";
export * from "./init";
export { KioskActionSocket } from "./KioskActionSocket";
export * from "./kioskSocket";
