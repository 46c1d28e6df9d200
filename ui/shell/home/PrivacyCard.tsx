// The dashboard's promise about where the user's data lives.
import { ShieldCheck } from "lucide-react";

const POINTS = [
  "Datos 100% en tu hardware",
  "Sin envíos a la nube",
  "Cifrado end-to-end en remoto",
  "Procesamiento local GPU/CPU",
];

export function PrivacyCard({ dark }: { dark: boolean }) {
  const surface = dark ? "border-zinc-800 bg-zinc-900" : "border-zinc-200 bg-white";
  return (
    <section aria-label="Privacidad" className={`rounded-2xl border p-5 ${surface}`}>
      <p className="flex items-center gap-2 text-xs font-semibold uppercase tracking-wide text-emerald-700 dark:text-emerald-400">
        <ShieldCheck aria-hidden className="h-4 w-4" />
        Privacidad
      </p>
      <h2 className="mt-2 text-lg font-semibold">Tu Refugio Digital</h2>
      <p className="mt-1 text-sm opacity-80">
        Tu Velmora opera completamente en tu propio hardware. Sin telemetría, sin servidores
        externos.
      </p>
      <ul className="mt-3 space-y-1.5 text-sm">
        {POINTS.map((point) => (
          <li key={point} className="flex items-center gap-2">
            <span aria-hidden className="h-1.5 w-1.5 rounded-full bg-emerald-500" />
            {point}
          </li>
        ))}
      </ul>
    </section>
  );
}
