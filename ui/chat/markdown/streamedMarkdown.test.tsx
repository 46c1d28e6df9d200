import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AnswerMarkdown, ParsedMarkdown } from "./AnswerMarkdown";
import { splitMarkdownBlocks } from "./markdownBlocks";

afterEach(cleanup);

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

function streamed(text: string, chunk: number): string {
  const { container, rerender, unmount } = render(<AnswerMarkdown text="" streaming />);
  for (let at = chunk; at < text.length + chunk; at += chunk) {
    rerender(<AnswerMarkdown text={text.slice(0, at)} streaming />);
  }
  rerender(<AnswerMarkdown text={text} />);
  const html = container.innerHTML;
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
];

describe("a streamed answer", () => {
  it("renders every prefix of its text as one parse of that prefix", () => {
    for (let at = 0; at <= TRICKY.length; at += 1) {
      const prefix = TRICKY.slice(0, at);
      const { container, unmount } = render(<AnswerMarkdown text={prefix} streaming />);
      expect(container.innerHTML, JSON.stringify(prefix.slice(-40))).toBe(oneParse(prefix));
      unmount();
    }
  });

  it.each(
    BAD_INPUTS.flatMap(([name, text]) => [1, 7, 64].map((chunk) => [name, chunk, text] as const)),
  )("ends as the whole text given at once: %s, in chunks of %i", (_name, chunk, text) => {
    expect(streamed(text, chunk)).toBe(oneParse(text));
  });

  it("cuts apart the finished blocks of an ordinary answer", () => {
    expect(splitMarkdownBlocks("# A\n\ntexto\n\n- a\n- b\n\n```\nx\n\ny\n```\n\nfin").length).toBe(
      5,
    );
  });
});
