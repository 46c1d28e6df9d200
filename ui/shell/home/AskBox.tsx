// The dashboard's question field: suggestions while it is focused and empty, and a trimmed
// question for chat on submit.
import { Search } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { ASK_BLUR_MS, ASK_SUGGESTIONS } from "./dashboardTexts";

export interface AskBoxProps {
  agentName: string;
  onSearch(question: string): void;
  dark: boolean;
}

export function AskBox({ agentName, onSearch, dark }: AskBoxProps) {
  const [text, setText] = useState("");
  const [focused, setFocused] = useState(false);
  const blurTimer = useRef<number | null>(null);
  const stopBlurTimer = () => {
    if (blurTimer.current !== null) window.clearTimeout(blurTimer.current);
    blurTimer.current = null;
  };
  useEffect(() => stopBlurTimer, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const question = text.trim();
    if (!question) return;
    onSearch(question);
    setText("");
  };
  const placeholder = `Pregúntale algo a tu ${agentName}...`;
  const surface = dark ? "border-zinc-800 bg-zinc-900" : "border-zinc-200 bg-white";

  return (
    <form onSubmit={submit} role="search" className="relative w-full">
      <div
        className={`vel-focus-frame flex items-center gap-3 rounded-2xl border px-4 py-3 shadow-sm ${surface}`}
      >
        <Search aria-hidden className="h-5 w-5 opacity-60" />
        <input
          type="text"
          value={text}
          aria-label={placeholder}
          placeholder={placeholder}
          onChange={(event) => setText(event.target.value)}
          onFocus={() => {
            stopBlurTimer();
            setFocused(true);
          }}
          onBlur={() => {
            stopBlurTimer();
            blurTimer.current = window.setTimeout(() => setFocused(false), ASK_BLUR_MS);
          }}
          className="min-w-0 flex-1 bg-transparent text-sm outline-none placeholder:text-zinc-500"
        />
      </div>
      {focused && text === "" && (
        <ul
          aria-label="Sugerencias"
          className={`absolute inset-x-0 top-full z-10 mt-2 overflow-hidden rounded-2xl border shadow-lg ${surface}`}
        >
          {ASK_SUGGESTIONS.map((suggestion) => (
            <li key={suggestion}>
              <button
                type="button"
                onClick={() => onSearch(suggestion)}
                className="w-full px-4 py-2.5 text-left text-sm hover:bg-black/5 dark:hover:bg-white/10"
              >
                {suggestion}
              </button>
            </li>
          ))}
        </ul>
      )}
    </form>
  );
}
