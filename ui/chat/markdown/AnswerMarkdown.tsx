// The assistant's Markdown as the pages show it. The text is the box's, so it is shown as text:
// raw HTML stays literal, addresses go through the library's default filter, and a link never
// navigates the program's own page; only web links leave it, through the system's browser.
import type { ComponentProps, MouseEvent, ReactNode } from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import { openExternal } from "../../desktop";
import { CodeBlock } from "./CodeBlock";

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
}

/** Markdown with tables and task lists; links open outside, code blocks copy. */
export function AnswerMarkdown({ text, className }: AnswerMarkdownProps) {
  return (
    <div className={className ?? "prose prose-sm max-w-none dark:prose-invert"}>
      <ReactMarkdown remarkPlugins={PLUGINS} components={components}>
        {text}
      </ReactMarkdown>
    </div>
  );
}
