export type { ChatFileRef } from "./types";
