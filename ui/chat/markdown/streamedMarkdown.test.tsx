import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import {
  AnswerMarkdown,
  BLOCKS_PER_GROUP,
  LARGE_BLOCK_CHARS,
  ParsedMarkdown,
} from "./AnswerMarkdown";
import { splitMarkdownBlocks } from "./markdownBlocks";
import { markdownTree } from "./markdownTree";
import { setOffThreadParser } from "./offThreadParse";

afterEach(cleanup);

// Each case renders a text hundreds of times with the real parser: seconds on a quiet machine,
// several times that on a loaded one.
const MANY_RENDERS_MS = 90_000;

const WRAPPER = "prose prose-sm max-w-none dark:prose-invert";

function oneParse(text: string): string {
  const { container, unmount } = render(
    <div className={WRAPPER}>
      <ParsedMarkdown text={text} />
    </div>,
  );
  const html = container.innerHTML;
  unmount();
  return html;
}

/**
 * The Markdown a streamed answer shows: its blocks without the groups they are drawn in, each group
 * holding at most its share of them.
 */
function drawnMarkdown(container: HTMLElement): string {
  const copy = container.cloneNode(true) as HTMLElement;
  for (const group of copy.querySelectorAll(".vel-answer-group")) {
    const blocks = Array.from(group.childNodes).filter(
      (node) => node.nodeType === Node.ELEMENT_NODE,
    );
    expect(blocks.length).toBeLessThanOrEqual(BLOCKS_PER_GROUP);
    group.replaceWith(...group.childNodes);
  }
  return copy.innerHTML;
}

function streamed(text: string, chunk: number): string {
  const { container, rerender, unmount } = render(<AnswerMarkdown text="" streaming />);
  for (let at = chunk; at < text.length + chunk; at += chunk) {
    rerender(<AnswerMarkdown text={text.slice(0, at)} streaming />);
  }
  rerender(<AnswerMarkdown text={text} />);
  const html = drawnMarkdown(container);
  unmount();
  return html;
}

// Every place a careless cut would change the page: items of a loose list, code and HTML that run
// over blank lines, indented code, a heading underlined below its text, a table, a quote.
const TRICKY = [
  "# Título 👍",
  "",
  "Texto con **negrita** y `código`.",
  "",
  "- uno",
  "",
  "- dos, la lista es holgada",
  "  1. dentro",
  "",
  "  seguimos en el punto",
  "",
  "  ```",
  "  en el punto",
  "",
  "  ```",
  "Otro párrafo",
  "===",
  "",
  "<pre>",
  "",
  "literal",
  "</pre>",
  "",
  "<!-- nota",
  "",
  "sigue -->",
  "",
  "    sangrado",
  "",
  "    sigue sangrado",
  "",
  "| a | b |",
  "| - | - |",
  "| ñ | **x** |",
  "",
  "> cita",
  "",
  "> otra cita",
  "",
  "~~~~ py extra",
  "x = 1",
  "",
  "~~~",
  "~~~~",
  "",
  "```js",
  "sin cerrar",
  "",
].join("\n");

// 40 blocks: three groups, whose edges fall inside the run of list items and paragraphs.
const MANY_BLOCKS = Array.from({ length: 40 }, (_, i) =>
  i % 3 === 0 ? `- punto ${i}\n- otro` : `Párrafo **${i}**.`,
).join("\n\n");

/** A table of at least `chars` characters under `head`. */
function rowsOf(chars: number, head: string): string {
  let table = head;
  for (let i = 0; table.length < chars; i += 1) table += `\n| ${i} | *${i * 2}* |`;
  return table;
}

const BAD_INPUTS: [string, string][] = [
  [
    "one long paragraph without a line break",
    Array.from({ length: 120 }, (_, i) =>
      i % 9 === 0 ? `**fuerte ${i}** ` : i % 13 === 0 ? "[enlace](https://e.org) " : "palabra ",
    ).join(""),
  ],
  ["a code block that never closes", "Antes:\n\n```ts\n" + "const a = 1;\n\n".repeat(40)],
  [
    "a table of many rows",
    "| n | doble |\n| - | - |\n" +
      Array.from({ length: 40 }, (_, i) => `| ${i} | *${i * 2}* |`).join("\n"),
  ],
  [
    "accents, emoji and markers to be split",
    "## Año ✨\n\n**sí** 🇪🇸 ~~no~~ | `a|b` \n\n```\n💡\n```\n",
  ],
  ["a loose list whose next number arrives alone", "1. uno\n\n2. dos\n\n10. diez\n\nfin\n"],
  ["code, HTML, lists and quotes that a careless cut would break", TRICKY],
  [
    "a reference defined after its use",
    "Ver [la guía][g].\n\n- punto\n\n[g]: https://e.org/guia\n",
  ],
  ["an answer of more blocks than one group draws", MANY_BLOCKS],
  [
    "a table whose rows differ, align and escape bars, with a quote straight under it",
    "| izq | centro | der |\n| :- | :-: | -: |\n" +
      Array.from({ length: 40 }, (_, i) =>
        i % 5 === 0
          ? `| solo ${i} |`
          : i % 7 === 0
            ? `| a \\| b | \`c|d\` | **${i}** | de más |`
            : `| ${i} | ${i} | ${i} |`,
      ).join("\n") +
      "\n> cita pegada\n| tras la cita |\n",
  ],
];

describe("a streamed answer", () => {
  it(
    "renders every prefix of its text as one parse of that prefix",
    () => {
      for (let at = 0; at <= TRICKY.length; at += 1) {
        const prefix = TRICKY.slice(0, at);
        const { container, unmount } = render(<AnswerMarkdown text={prefix} streaming />);
        expect(drawnMarkdown(container), JSON.stringify(prefix.slice(-40))).toBe(oneParse(prefix));
        unmount();
      }
    },
    MANY_RENDERS_MS,
  );

  it.each(
    BAD_INPUTS.flatMap(([name, text]) => [1, 7, 64].map((chunk) => [name, chunk, text] as const)),
  )(
    "ends as the whole text given at once: %s, in chunks of %i",
    (_name, chunk, text) => {
      expect(streamed(text, chunk)).toBe(oneParse(text));
    },
    MANY_RENDERS_MS,
  );

  it("draws a long answer's blocks in groups, in their order", () => {
    const { container } = render(<AnswerMarkdown text={MANY_BLOCKS} streaming />);
    const groups = container.querySelectorAll(".vel-answer-group");
    expect(groups).toHaveLength(Math.ceil(40 / BLOCKS_PER_GROUP));
    expect(groups[1]?.firstElementChild?.textContent).toBe(
      BLOCKS_PER_GROUP % 3 === 0
        ? `punto ${BLOCKS_PER_GROUP}\notro`
        : `Párrafo ${BLOCKS_PER_GROUP}.`,
    );
  });

  it("cuts apart the finished blocks of an ordinary answer", () => {
    expect(splitMarkdownBlocks("# A\n\ntexto\n\n- a\n- b\n\n```\nx\n\ny\n```\n\nfin").length).toBe(
      5,
    );
  });
});

describe("a streamed answer whose large blocks are parsed off the page", () => {
  afterEach(() => setOffThreadParser(undefined));

  // Rows that do not open with a bar may be more than rows, so this table is parsed whole.
  const TABLE =
    "n | doble\n:- | -:\n" + Array.from({ length: 700 }, (_, i) => `${i} | *${i * 2}*`).join("\n");
  const PARAGRAPH = Array.from({ length: 1200 }, (_, i) =>
    i % 9 === 0 ? `**fuerte ${i}** ` : "palabra ",
  ).join("");

  /** A parser whose parses end when the test says, so it can see what is shown meanwhile. */
  function heldParser() {
    const held: { source: string; end(): void }[] = [];
    let parses = 0;
    setOffThreadParser(
      (source) =>
        new Promise((resolve) => {
          parses += 1;
          held.push({ source, end: () => resolve(markdownTree(source)) });
        }),
    );
    return {
      held,
      get parses() {
        return parses;
      },
      async endOne() {
        const next = held.shift();
        await act(async () => next?.end());
        return next?.source;
      },
    };
  }

  it.each([
    ["a table of 700 rows", TABLE],
    ["a paragraph of 10,000 characters", PARAGRAPH],
    ["a table between a heading and a closing line", `# Cifras\n\n${TABLE}\n\nFin.\n`],
  ])(
    "%s: one parse at a time, of the newest text, the rest shown as text, ending as one parse",
    async (_name, text) => {
      expect(text.length).toBeGreaterThan(LARGE_BLOCK_CHARS * 2);
      const parser = heldParser();
      const { container, rerender } = render(<AnswerMarkdown text="" streaming />);
      let updates = 0;
      let drawn = "";
      for (let at = 500; at < text.length + 500; at += 500) {
        const prefix = text.slice(0, at);
        rerender(<AnswerMarkdown text={prefix} streaming />);
        updates += 1;
        expect(parser.held.length).toBeLessThanOrEqual(1);
        if (updates % 3 === 0) drawn = (await parser.endOne()) ?? drawn;
        // Whatever arrived after the last tree is on screen as it came.
        const block = splitMarkdownBlocks(prefix).at(-1) ?? "";
        if (drawn !== "" && block.startsWith(drawn)) {
          expect(container.textContent?.endsWith(block.slice(drawn.length))).toBe(true);
        }
      }
      rerender(<AnswerMarkdown text={text} />);
      while (parser.held.length > 0) await parser.endOne();
      expect(parser.parses).toBeLessThan(updates);
      expect(drawnMarkdown(container)).toBe(oneParse(text));
    },
    MANY_RENDERS_MS,
  );

  // A block that grows past its limit is parsed in the worker from its next change on.
  it.each([
    [
      "a table of 1,500 characters whose rows open with a bar",
      false,
      rowsOf(1_500, "| a | b |\n| - | - |"),
    ],
    [
      "a table without its outer bars",
      true,
      rowsOf(1_500, "a | b\n:- | -:").replace(/^\| | \|$/gm, ""),
    ],
    ["prose of 1,500 characters with bars in it", false, "texto | con barras ".repeat(80)],
    ["prose of 4,000 characters", true, "palabra ".repeat(500)],
  ])("%s goes to the worker: %s", (_name, inWorker, text) => {
    const parser = heldParser();
    const { rerender } = render(<AnswerMarkdown text={text} streaming />);
    rerender(<AnswerMarkdown text={`${text}\n| 1 | 2 |`} streaming />);
    expect(parser.parses > 0).toBe(inWorker);
  });

  it("shows a large block as text until its first tree, and ignores a tree that ends after it left", async () => {
    const parser = heldParser();
    const { container, unmount } = render(<AnswerMarkdown text={TABLE} streaming />);
    expect(container.querySelector("table")).toBeNull();
    expect(container.textContent).toBe(TABLE);
    await parser.endOne();
    expect(container.querySelectorAll("tbody tr")).toHaveLength(700);
    unmount();
    const late = heldParser();
    const again = render(<AnswerMarkdown text={TABLE} streaming />);
    again.unmount();
    await late.endOne();
    expect(late.parses).toBe(1);
  });
});
