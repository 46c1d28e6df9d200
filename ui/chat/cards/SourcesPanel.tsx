import { useCallback, useRef, useState } from "react";
import { useOutsideClick } from "../common/useOutsideClick";
import { LinkCard } from "./LinkCard";
import type { LinkArtifact } from "./links";

/** The pages of a voice answer: open at first, again whenever one more arrives, closed by a click outside. */
export function SourcesPanel({ links }: { links: LinkArtifact[] }) {
  const [open, setOpen] = useState(true);
  const [seen, setSeen] = useState(links.length);
  const panel = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);

  if (links.length !== seen) {
    setSeen(links.length);
    if (links.length > seen) setOpen(true);
  }

  useOutsideClick(panel, open, close);

  if (links.length === 0) return null;
  return (
    <div ref={panel} className="my-2">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((now) => !now)}
        className="rounded-full border border-zinc-200 px-3 py-1 text-xs hover:bg-zinc-50 dark:border-zinc-700 dark:hover:bg-zinc-800"
      >
        {open ? "Esconder fuentes" : `Ver fuentes (${links.length})`}
      </button>
      {/* Closed, the cards stay mounted: each asks for its page's preview once, not per opening. */}
      <section aria-label="Lo que consulté" hidden={!open} className="mt-2">
        <h3 className="mb-2 text-xs font-semibold text-zinc-500">
          Lo que consulté <span>({links.length})</span>
        </h3>
        <div className="grid gap-2">
          {links.map((link, i) => (
            <LinkCard key={`${i}-${link.url}`} link={link} index={i} />
          ))}
        </div>
      </section>
    </div>
  );
}
