import { copyText, useFleeting } from "../../shell/kit";

export const CODE_COPIED_MS = 1500;

/** A block of code with its language and a copy button. */
export function CodeBlock({ code, language }: { code: string; language: string | null }) {
  const [copied, setCopied] = useFleeting<true>(CODE_COPIED_MS);
  const copy = async () => {
    if (await copyText(code)) setCopied(true);
  };
  return (
    <div className="not-prose my-3 overflow-hidden rounded-lg border border-zinc-200 bg-zinc-950 text-zinc-100 dark:border-zinc-700">
      <div className="flex items-center justify-between bg-zinc-900 px-3 py-1 text-xs text-zinc-400">
        <span>{language ?? ""}</span>
        <button type="button" className="rounded px-2 py-0.5 hover:bg-zinc-800" onClick={copy}>
          {copied ? "Copiado" : "Copiar"}
        </button>
      </div>
      <pre className="overflow-x-auto p-3 text-[13px] leading-relaxed">
        <code>{code}</code>
      </pre>
    </div>
  );
}
