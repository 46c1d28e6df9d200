// The assistant's Markdown as the pages show it. The text is the box's, so it is shown as text:
// raw HTML stays literal, addresses go through the library's default filter, and a link never
// navigates the program's own page; only web links leave it, through the system's browser.
import type { Element, Root } from "hast";
import { toJsxRuntime, type Components } from "hast-util-to-jsx-runtime";
import {
  Fragment,
  memo,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ComponentProps,
  type MouseEvent,
  type ReactNode,
} from "react";
import { jsx, jsxs } from "react/jsx-runtime";
import { openExternal } from "../../desktop";
import { CodeBlock } from "./CodeBlock";
import {
  plainFencedCode,
  splitMarkdownBlocks,
  startsTable,
  tableParts,
  type EarlierSplit,
  type TableParts,
} from "./markdownBlocks";
import { markdownTree } from "./markdownTree";
import { offThreadParser, type TreeParser } from "./offThreadParse";

/**
 * From this length a block of a streaming answer is parsed in the worker: about the size whose
 * parse on the page starts to cost frames.
 */
export const LARGE_BLOCK_CHARS = 4_000;
/** A table costs several times as much to parse as prose of its length. */
const LARGE_TABLE_CHARS = 1_000;

/** The length from which a block of a streaming answer is parsed in the worker. */
const largeFrom = (block: string) => (startsTable(block) ? LARGE_TABLE_CHARS : LARGE_BLOCK_CHARS);

function isLargeBlock(block: string): boolean {
  return block.length >= largeFrom(block) && !plainFencedCode(block);
}

/**
 * The blocks of an answer that streamed here are drawn in groups of this many: the page skips a
 * group that is off screen, so the frames of a long answer cost its last group, not all of it.
 */
export const BLOCKS_PER_GROUP = 16;
const LANGUAGE = /(?:^|\s)language-(\S+)/;

function textOf(children: ReactNode): string {
  if (typeof children === "string" || typeof children === "number") return String(children);
  if (Array.isArray(children)) return children.map(textOf).join("");
  return "";
}

function Link({ href, children }: ComponentProps<"a">) {
  const follow = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    if (href) openExternal(href);
  };
  return (
    <a href={href || undefined} onClick={follow} onAuxClick={follow} rel="noreferrer noopener">
      {children}
    </a>
  );
}

function Code({ className, children }: ComponentProps<"code">) {
  const language = LANGUAGE.exec(className ?? "")?.[1] ?? null;
  const text = textOf(children);
  if (language === null && !text.includes("\n"))
    return <code className={className}>{children}</code>;
  return <CodeBlock code={text.replace(/\n$/, "")} language={language} />;
}

// The code component draws its own frame, so the library's <pre> only passes its child through.
const components: Partial<Components> = {
  a: Link,
  code: Code,
  pre: ({ children }: ComponentProps<"pre">) => <>{children}</>,
};

function draw(tree: Root): ReactNode {
  return toJsxRuntime(tree, {
    Fragment,
    components,
    ignoreInvalidStyle: true,
    jsx,
    jsxs,
    passKeys: true,
    passNode: true,
  });
}

export interface AnswerMarkdownProps {
  text: string;
  /** Extra classes of the wrapper (the studio's document styles, a compact answer). */
  className?: string;
  /** The text is an answer still arriving. */
  streaming?: boolean;
}

/** One parse of the whole text, without the wrapper. */
export function ParsedMarkdown({ text }: { text: string }) {
  return draw(markdownTree(text));
}

// Kept by its text: while an answer streams, every block but the last stays as it was drawn.
const Block = memo(function Block({ text }: { text: string }) {
  const code = plainFencedCode(text);
  if (code) return <Code className={code.className}>{code.text}</Code>;
  return <ParsedMarkdown text={text} />;
});

interface Parsed {
  text: string;
  tree: Root;
}

/**
 * A large block, drawn from the last tree the worker gave while the next is parsed; what arrived
 * since is shown after it as plain text. One parse at a time, always of the newest text.
 */
const LargeBlock = memo(function LargeBlock({ text, parse }: { text: string; parse: TreeParser }) {
  // Up to twice the limit the first tree is made here, so the block does not flash as plain text.
  const [parsed, setParsed] = useState<Parsed | null>(() =>
    text.length < 2 * largeFrom(text) ? { text, tree: markdownTree(text) } : null,
  );
  const wanted = useRef(text);
  wanted.current = text;
  const running = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  useEffect(() => {
    if (running.current || parsed?.text === text) return;
    running.current = true;
    const next = (source: string) => {
      void parse(source).then((tree) => {
        if (!mounted.current) return;
        setParsed({ text: source, tree });
        if (wanted.current !== source) next(wanted.current);
        else running.current = false;
      });
    };
    next(text);
  }, [text, parse, parsed?.text]);
  const drawn = useMemo(() => (parsed ? draw(parsed.tree) : null), [parsed]);
  if (!parsed) return <p className="whitespace-pre-wrap">{text}</p>;
  const tail = text.startsWith(parsed.text) ? text.slice(parsed.text.length) : "";
  return (
    <>
      {drawn}
      {tail !== "" && <span className="whitespace-pre-wrap">{tail}</span>}
    </>
  );
});

interface TablePart {
  thead: Element | null;
  rows: Element[];
}

const isElement = (node: Root["children"][number]): node is Element => node.type === "element";

/** A part's head and rows, or null when the parser made anything but one table of it. */
function tablePart(text: string): TablePart | null {
  const [table, ...rest] = markdownTree(text).children.filter(
    (node) => node.type !== "text" || node.value.trim() !== "",
  );
  if (!table || rest.length > 0 || !isElement(table) || table.tagName !== "table") return null;
  const sections = table.children.filter(isElement);
  return {
    thead: sections.find((section) => section.tagName === "thead") ?? null,
    rows: sections.find((section) => section.tagName === "tbody")?.children.filter(isElement) ?? [],
  };
}

const drawElements = (children: Element[]) => draw({ type: "root", children });

const TableRows = memo(function TableRows({ rows }: { rows: Element[] }) {
  return drawElements(rows);
});

/**
 * A growing table, drawn a run of rows at a time: a finished run keeps its parse and its rows on
 * the page, so a new row costs its own run and not the whole table. Anything the runs cannot
 * show as one table is drawn by `fallback`.
 */
function StreamingTable({ table, fallback }: { table: TableParts; fallback: ReactNode }) {
  const kept = useRef(new Map<string, TablePart | null>());
  const now = new Map<string, TablePart | null>();
  // A text the parser made no table of is kept too, so that it is not parsed again.
  const partOf = (text: string) => {
    if (!now.has(text))
      now.set(text, kept.current.has(text) ? (kept.current.get(text) ?? null) : tablePart(text));
    return now.get(text) ?? null;
  };
  const head = partOf(table.head);
  const parts = table.parts.map(partOf);
  kept.current = now;
  const thead = head?.thead;
  const drawnHead = useMemo(() => (thead ? drawElements([thead]) : null), [thead]);
  if (!thead || parts.some((part) => part === null)) return fallback;
  const runs = parts as TablePart[];
  return (
    <table>
      {drawnHead}
      {runs.some((run) => run.rows.length > 0) && (
        <tbody>
          {runs.map((run, i) => (
            <TableRows key={i} rows={run.rows} />
          ))}
        </tbody>
      )}
    </table>
  );
}

/** One block of an answer that streamed here, drawn again only when its own text changes. */
const StreamedBlock = memo(function StreamedBlock({
  text,
  parse,
}: {
  text: string;
  parse: TreeParser | null;
}) {
  const whole =
    parse && isLargeBlock(text) ? <LargeBlock text={text} parse={parse} /> : <Block text={text} />;
  const table = tableParts(text);
  return table ? <StreamingTable table={table} fallback={whole} /> : whole;
});

/** Markdown with tables and task lists; links open outside, code blocks copy. */
export function AnswerMarkdown({ text, className, streaming = false }: AnswerMarkdownProps) {
  // A text shown whole is parsed once, as one; an answer that streamed here keeps its blocks to
  // the end, so that its last change costs its last block and not all of it again.
  const streamed = useRef(false);
  if (streaming) streamed.current = true;
  const byBlocks = streamed.current;
  const earlier = useRef<EarlierSplit | undefined>(undefined);
  const blocks = useMemo(
    () => (byBlocks ? splitMarkdownBlocks(text, earlier.current) : [text]),
    [text, byBlocks],
  );
  earlier.current = byBlocks ? { text, blocks } : undefined;
  const parse = byBlocks ? offThreadParser() : null;
  const drawBlock = (block: string, i: number) => (
    // The parser puts a line break between top-level blocks; the cut ones get it here.
    <Fragment key={i}>
      {i > 0 && "\n"}
      {byBlocks ? <StreamedBlock text={block} parse={parse} /> : <Block text={block} />}
    </Fragment>
  );
  const groups: string[][] = [];
  if (byBlocks)
    for (let at = 0; at < blocks.length; at += BLOCKS_PER_GROUP)
      groups.push(blocks.slice(at, at + BLOCKS_PER_GROUP));
  return (
    <div className={className ?? "prose prose-sm max-w-none dark:prose-invert"}>
      {byBlocks
        ? groups.map((group, g) => (
            <div key={g} className="vel-answer-group">
              {group.map((block, j) => drawBlock(block, g * BLOCKS_PER_GROUP + j))}
            </div>
          ))
        : blocks.map(drawBlock)}
    </div>
  );
}
