// The ritual's footer: how many requests went to the cloud in this session, the edition and the
// sound effects' switch.
import { useSyncExternalStore } from "react";
import { cloudRequestCount, subscribeCloudRequests } from "./cloudCounter";
import { EDITION } from "./certificate";

export const cloudPillText = (count: number) =>
  `${count} ${count === 1 ? "paquete enviado a la nube" : "paquetes enviados a la nube"} · esta sesión`;

export function CloudRequestPill() {
  const count = useSyncExternalStore(subscribeCloudRequests, cloudRequestCount);
  const warn = count > 0;
  return (
    <span
      role="status"
      data-cloud-count={count}
      className={`inline-flex items-center gap-1 rounded-full border px-2.5 py-1 text-[11px] ${
        warn
          ? "border-amber-400/40 bg-amber-400/10 text-amber-300"
          : "border-white/10 text-white/70"
      }`}
    >
      {warn ? <span aria-hidden>⚠</span> : null}
      {cloudPillText(count)}
    </span>
  );
}

export interface RitualFooterProps {
  soundsOn: boolean;
  onToggleSounds(): void;
}

export function RitualFooter({ soundsOn, onToggleSounds }: RitualFooterProps) {
  return (
    <footer className="pointer-events-auto absolute inset-x-0 bottom-0 flex items-center justify-between gap-3 px-5 pb-4 text-white/70">
      <CloudRequestPill />
      <span className="text-[11px]" style={{ fontVariant: "small-caps", letterSpacing: "0.08em" }}>
        Velmora 1 · {EDITION}
      </span>
      <button
        type="button"
        onClick={onToggleSounds}
        aria-label={soundsOn ? "Silenciar sonidos" : "Activar sonidos"}
        title={soundsOn ? "Sonidos activados" : "Sonidos silenciados"}
        className="rounded-full border border-white/10 px-2.5 py-1 text-xs hover:bg-white/10"
      >
        <span aria-hidden>{soundsOn ? "🔊" : "🔇"}</span>
      </button>
    </footer>
  );
}
