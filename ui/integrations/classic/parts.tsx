// The small pieces every classic integrations section is built of.
import type { ReactNode } from "react";

export const fieldClass =
  "rounded-lg border border-current/20 bg-transparent px-3 py-2 text-sm outline-none focus:border-accent";
export const primaryButton =
  "rounded-lg bg-accent px-3 py-2 text-sm font-medium text-white hover:bg-accent-hover disabled:opacity-50";
export const quietButton =
  "rounded-lg border border-current/15 px-3 py-1.5 text-sm hover:bg-black/5 disabled:opacity-50";

export function SectionHead({ title, text }: { title: string; text: string }) {
  return (
    <header>
      <h2 className="text-xl font-semibold">{title}</h2>
      <p className="text-sm opacity-70">{text}</p>
    </header>
  );
}

export function Card({ children }: { children?: ReactNode }) {
  return <section className="rounded-2xl border border-current/10 p-5">{children}</section>;
}

const TONES = {
  ok: "bg-emerald-500/10 text-emerald-700",
  bad: "bg-red-500/10 text-red-700",
  wait: "bg-amber-500/10 text-amber-700",
};

export function Notice({ tone, text }: { tone: keyof typeof TONES; text: string }) {
  return (
    <p
      role={tone === "bad" ? "alert" : "status"}
      className={`rounded-lg px-3 py-2 text-sm ${TONES[tone]}`}
    >
      {text}
    </p>
  );
}
