// The classic settings' small building blocks: a card, buttons and the field look, in both themes.
import type { ButtonHTMLAttributes, ReactNode } from "react";

const clsx = (...parts: (string | false | undefined)[]) => parts.filter(Boolean).join(" ");

export function Card({
  dark,
  title,
  aside,
  danger = false,
  children,
}: {
  dark: boolean;
  title?: ReactNode;
  aside?: ReactNode;
  danger?: boolean;
  children?: ReactNode;
}) {
  return (
    <section
      className={clsx(
        "rounded-2xl border p-5",
        danger
          ? dark
            ? "border-red-900/60 bg-red-950/20"
            : "border-red-200 bg-red-50/60"
          : dark
            ? "border-white/10 bg-white/5"
            : "border-slate-200 bg-white",
      )}
    >
      {(title || aside) && (
        <header className="mb-3 flex items-center justify-between gap-3">
          {title && <h3 className="text-base font-semibold">{title}</h3>}
          {aside}
        </header>
      )}
      {children}
    </section>
  );
}

type ButtonKind = "primary" | "danger" | "plain";

export function Button({
  kind = "plain",
  className,
  ...rest
}: ButtonHTMLAttributes<HTMLButtonElement> & { kind?: ButtonKind }) {
  return (
    <button
      type="button"
      className={clsx(
        "inline-flex items-center justify-center gap-1.5 rounded-lg px-3 py-1.5 text-sm font-medium transition disabled:cursor-not-allowed disabled:opacity-50",
        kind === "primary" && "bg-accent text-white hover:bg-accent-hover",
        kind === "danger" && "bg-red-600 text-white hover:bg-red-500",
        kind === "plain" && "border border-current/20 hover:bg-black/5 dark:hover:bg-white/10",
        className,
      )}
      {...rest}
    />
  );
}

export const fieldClass = (dark: boolean) =>
  clsx(
    "w-full rounded-lg border px-3 py-2 text-sm outline-none focus:ring-2 focus:ring-accent",
    dark ? "border-white/15 bg-black/30 text-white" : "border-slate-300 bg-white text-slate-900",
  );

export const mutedClass = (dark: boolean) => (dark ? "text-white/60" : "text-vel-text-secondary");

export function ErrorText({ children }: { children?: ReactNode }) {
  if (!children) return null;
  return (
    <p role="alert" className="text-sm text-vel-danger">
      {children}
    </p>
  );
}
