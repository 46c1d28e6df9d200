// A section of "Mi Negocio" that opens and closes under its title.
import type { ReactNode } from "react";

export function Section({
  id,
  title,
  hint,
  count,
  open,
  onToggle,
  children,
}: {
  id: string;
  title: string;
  hint: string;
  count?: string;
  open: boolean;
  onToggle(): void;
  children: ReactNode;
}) {
  return (
    <section aria-label={title} className="rounded-2xl border border-current/10">
      <button
        type="button"
        aria-expanded={open}
        aria-controls={`biz-${id}`}
        className="flex w-full items-center gap-3 p-4 text-left"
        onClick={onToggle}
      >
        <span className="flex-1">
          <span className="block font-semibold">{title}</span>
          <span className="block text-sm opacity-70">{hint}</span>
        </span>
        {count && <span className="text-sm opacity-70">{count}</span>}
        <span aria-hidden="true">{open ? "▾" : "▸"}</span>
      </button>
      {open && (
        <div id={`biz-${id}`} className="flex flex-col gap-3 border-t border-current/10 p-4">
          {children}
        </div>
      )}
    </section>
  );
}
