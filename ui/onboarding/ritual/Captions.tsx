// Text typed out a character at a time: the prologue's line, and the captions that stand in for
// speech the web view could not play.
import { useEffect, useState } from "react";
import { CAPTION_TYPE_MS } from "./narration";

export function TypedText({ text, everyMs }: { text: string; everyMs: number }) {
  const [shown, setShown] = useState(0);
  useEffect(() => {
    setShown(0);
    const timer = window.setInterval(() => {
      setShown((n) => {
        if (n >= text.length) window.clearInterval(timer);
        return Math.min(text.length, n + 1);
      });
    }, everyMs);
    return () => window.clearInterval(timer);
  }, [text, everyMs]);
  // A reader gets the whole line at once, not a letter at a time; a plain span may not carry a
  // label, so the line is its hidden text.
  return (
    <span>
      <span className="sr-only">{text}</span>
      <span aria-hidden>{text.slice(0, shown)}</span>
    </span>
  );
}

/** The spoken line as captions, typed at 32 ms a character with a cursor. */
export function Captions({ text }: { text: string }) {
  return (
    <p
      role="status"
      aria-label="Subtítulos"
      className="max-w-xl text-center text-base text-white/85"
    >
      <TypedText text={text} everyMs={CAPTION_TYPE_MS} />
      <span aria-hidden className="ml-0.5 inline-block w-2 animate-pulse">
        ▍
      </span>
    </p>
  );
}
