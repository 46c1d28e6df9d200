// Large blocks of a streaming answer are parsed in a worker, so the page keeps drawing frames
// while a long table or paragraph grows. One worker serves every answer; a page that cannot start
// one, or whose worker fails, parses on the page as before, and a parse in flight is not lost.
import type { Root } from "hast";
import { markdownTree } from "./markdownTree";

export type TreeParser = (text: string) => Promise<Root>;

interface Reply {
  id: number;
  tree: Root;
}

let worker: Worker | null | undefined;
let nextId = 0;
const waiting = new Map<number, { text: string; done(tree: Root): void }>();

function giveUp(failed: Worker) {
  failed.terminate();
  worker = null;
  const left = [...waiting.values()];
  waiting.clear();
  for (const { text, done } of left) done(markdownTree(text));
}

function startWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    const started = new Worker(new URL("./markdown.worker.ts", import.meta.url), {
      type: "module",
    });
    started.onmessage = (event: MessageEvent<Reply>) => {
      const request = waiting.get(event.data.id);
      waiting.delete(event.data.id);
      request?.done(event.data.tree);
    };
    started.onerror = () => giveUp(started);
    return started;
  } catch {
    return null;
  }
}

function parseInWorker(text: string): Promise<Root> {
  return new Promise((resolve) => {
    if (!worker) {
      resolve(markdownTree(text));
      return;
    }
    const id = (nextId += 1);
    waiting.set(id, { text, done: resolve });
    worker.postMessage({ id, text });
  });
}

let chosen: TreeParser | null | undefined;

/** The parser of large blocks, or null where there is no worker (they are parsed on the page). */
export function offThreadParser(): TreeParser | null {
  if (chosen !== undefined) return chosen;
  if (worker === undefined) worker = startWorker();
  return worker ? parseInWorker : null;
}

/** Puts another parser in place of the worker (null: none); for tests. */
export function setOffThreadParser(parser: TreeParser | null | undefined): void {
  chosen = parser;
}
