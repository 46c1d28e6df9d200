export * from "./kiosk";
export { createLineSplitter, readLines } from "./lines";
export type { LineSplitter, StreamEnd } from "./lines";
