// The one Markdown pipeline of the pages, from text to the element tree that React draws: the
// same frozen processor for every block (tables and task lists on), raw HTML turned into the text
// it was, and every address through the library's default filter. It runs on the page for small
// blocks and in the worker for large ones, so both give the same tree.
import type { Element, Root } from "hast";
import { urlAttributes } from "html-url-attributes";
import { defaultUrlTransform } from "react-markdown";
import remarkGfm from "remark-gfm";
import remarkParse from "remark-parse";
import remarkRehype from "remark-rehype";
import { unified } from "unified";
import { visit } from "unist-util-visit";

const processor = unified()
  .use(remarkParse)
  .use(remarkGfm)
  .use(remarkRehype, { allowDangerousHtml: true })
  .freeze();

function filterAddresses(node: Element) {
  for (const [key, tags] of Object.entries(urlAttributes)) {
    if (!Object.hasOwn(node.properties, key)) continue;
    if (tags !== null && !tags.includes(node.tagName)) continue;
    const value = node.properties[key];
    node.properties[key] = defaultUrlTransform(String(value || ""));
  }
}

/** The element tree of a Markdown text, safe to draw. */
export function markdownTree(text: string): Root {
  const tree = processor.runSync(processor.parse(text));
  visit(tree, (node, index, parent) => {
    if (node.type === "raw" && parent && typeof index === "number") {
      parent.children[index] = { type: "text", value: node.value };
      return index;
    }
    if (node.type === "element") filterAddresses(node);
    return undefined;
  });
  return tree;
}
