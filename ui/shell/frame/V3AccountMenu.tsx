import { useEffect, useRef, type KeyboardEvent, type RefObject } from "react";

export interface V3AccountEntry {
  id: string;
  label: string;
  hint?: string;
  run(): void;
}

export interface V3AccountMenuProps {
  entries: readonly V3AccountEntry[];
  onClose(): void;
  /** Where focus goes back when the menu closes with Escape. */
  returnFocus: RefObject<HTMLElement>;
}

/** "Tu cuenta": arrow keys move and wrap, Escape closes and a press outside closes it. */
export function V3AccountMenu({ entries, onClose, returnFocus }: V3AccountMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const items = () => [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];

  useEffect(() => {
    items()[0]?.focus();
    const onPointer = (event: PointerEvent) => {
      const target = event.target as Node;
      if (menu.current?.contains(target) || returnFocus.current?.contains(target)) return;
      onClose();
    };
    document.addEventListener("pointerdown", onPointer);
    return () => document.removeEventListener("pointerdown", onPointer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- focus goes to the first entry only when the menu opens
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    const list = items();
    const at = list.indexOf(document.activeElement as HTMLElement);
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      list[(at + step + list.length) % list.length]?.focus();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onClose();
      returnFocus.current?.focus();
    }
  };

  return (
    <div
      ref={menu}
      role="menu"
      aria-label="Tu cuenta"
      onKeyDown={onKeyDown}
      className="absolute bottom-full left-0 right-0 z-30 mb-2 rounded-xl p-1.5 shadow-xl max-md:right-auto max-md:w-56"
      style={{ background: "var(--flota)", border: "1px solid rgba(var(--tinta), 0.1)" }}
    >
      <p className="px-3 pb-1 pt-2 text-xs font-medium" style={{ color: "var(--tx3)" }}>
        Tu cuenta
      </p>
      {entries.map((entry) => (
        <button
          key={entry.id}
          type="button"
          role="menuitem"
          tabIndex={-1}
          onClick={() => {
            onClose();
            entry.run();
          }}
          className="flex w-full items-center justify-between gap-3 rounded-lg px-3 py-2 text-left text-sm outline-none hover:bg-[rgba(var(--velo),0.06)] focus:bg-[rgba(var(--velo),0.08)]"
          style={{ color: "var(--tx1)" }}
        >
          <span>{entry.label}</span>
          {entry.hint && (
            <span className="text-xs" style={{ color: "var(--tx3)" }}>
              {entry.hint}
            </span>
          )}
        </button>
      ))}
    </div>
  );
}
