// The program's own questions and notices, in place of the engine's native boxes.
export { askConfirm, askText, confirmText, dropAsks, splitQuestion, tell } from "./asks";
export type { Confirm, Question, TextQuestion } from "./asks";
export { AskHost } from "./AskHost";
