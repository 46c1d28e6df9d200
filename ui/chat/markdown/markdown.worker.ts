// Parses the large blocks of a streaming answer away from the page, which only draws the tree.
import { markdownTree } from "./markdownTree";

interface Request {
  id: number;
  text: string;
}

self.onmessage = (event: MessageEvent<Request>) => {
  const { id, text } = event.data;
  self.postMessage({ id, text, tree: markdownTree(text) });
};
