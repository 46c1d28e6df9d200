// A Markdown file of the user's cloud on the stage. The text is the file's, never the page's: raw
// HTML stays out, addresses go through the library's default filter, and the styles are compact.
import ReactMarkdown from "react-markdown";
import remarkGfm from "remark-gfm";

const PLUGINS = [remarkGfm];

export function CompactMarkdown({ text }: { text: string }) {
  return (
    <div className="stage-markdown prose prose-invert prose-sm max-w-none">
      <ReactMarkdown remarkPlugins={PLUGINS}>{text}</ReactMarkdown>
    </div>
  );
}
