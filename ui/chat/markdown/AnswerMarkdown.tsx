// The assistant's Markdown as the pages show it. The text is the box's, so it is shown as text:
// raw HTML stays literal, addresses go through the library's default filter, and a link never
// navigates the program's own page; only web links leave it, through the system's browser.
import {
  Fragment,
  memo,
  useMemo,
  useRef,
  type ComponentProps,
  type MouseEvent,
  type ReactNode,
} from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import { openExternal } from "../../desktop";
import { CodeBlock } from "./CodeBlock";
import { plainFencedCode, splitMarkdownBlocks, type EarlierSplit } from "./markdownBlocks";

const PLUGINS = [remarkGfm];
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
const components: Components = {
  a: Link,
  code: Code,
  pre: ({ children }) => <>{children}</>,
};

export interface AnswerMarkdownProps {
  text: string;
  /** Extra classes of the wrapper (the studio's document styles, a compact answer). */
  className?: string;
  /** The text is an answer still arriving. */
  streaming?: boolean;
}

/** One parse of the whole text, without the wrapper. */
export function ParsedMarkdown({ text }: { text: string }) {
  return (
    <ReactMarkdown remarkPlugins={PLUGINS} components={components}>
      {text}
    </ReactMarkdown>
  );
}

// Kept by its text: while an answer streams, every block but the last stays as it was drawn.
const Block = memo(function Block({ text }: { text: string }) {
  const code = plainFencedCode(text);
  if (code) return <Code className={code.className}>{code.text}</Code>;
  return <ParsedMarkdown text={text} />;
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
  return (
    <div className={className ?? "prose prose-sm max-w-none dark:prose-invert"}>
      {blocks.map((block, i) => (
        // The parser puts a line break between top-level blocks; the cut ones get it here.
        <Fragment key={i}>
          {i > 0 && "\n"}
          <Block text={block} />
        </Fragment>
      ))}
    </div>
  );
}
