import { useTtsQueue } from "./useTtsQueue";

/**
 * The app root's own speech queue. Nothing plays through it; holding it keeps the box's silent
 * mode polled for as long as the main window's app lives.
 */
export function SpeechQueueKeeper(): null {
  useTtsQueue();
  return null;
}
