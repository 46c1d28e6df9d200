// The v3 design's home and the pieces it shows: the answer's file cards and the nightly run's dialog.
export { createV3HomePage, V3HomePage } from "./V3HomePage";
export type { V3HomeDeps, V3HomePageProps } from "./V3HomePage";
export { AnswerFileCard, downloadAnswerFile, FILE_CARD_CALLS } from "./AnswerFileCard";
export type { AnswerFileCardProps, FileCardCalls } from "./AnswerFileCard";
export { RemPhaseDialog } from "./RemPhaseDialog";
export type { RemPhaseDialogProps } from "./RemPhaseDialog";
export { HOME_SILENCE_LABELS, answerFileSize, readAnswerFile } from "./v3Home";
export type { AnswerFile } from "./v3Home";
