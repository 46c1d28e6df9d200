import { QrCode, RefreshCw } from "lucide-react";
import { QRCodeSVG } from "qrcode.react";
import { useEffect, useState } from "react";
import { useBusyAction, useCopied } from "../../shell/kit";
import type { DevicesApi } from "./api";
import { countdownText, linkAddress, type DeviceLink } from "./devices";

// The mark in the middle of the code; the modules under it are cleared so it stays readable.
const MARK =
  "data:image/svg+xml;utf8," +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><circle cx="16" cy="16" r="15" fill="#1a1a2e"/><circle cx="16" cy="16" r="7" fill="#8b5cf6"/></svg>',
  );

export const COPIED_MS = 2_000;

const STEPS = [
  [
    "Genera el codigo",
    "Se crea un QR temporal con un token JWT de un solo uso. Expira en 5 minutos.",
  ],
  ["Escanea con tu dispositivo", ""],
  ["Acceso inmediato", ""],
] as const;

/** A link and its seconds left; the link is dropped when they run out. */
export function useLinkCountdown() {
  const [link, setLink] = useState<DeviceLink | null>(null);
  const [left, setLeft] = useState(0);
  useEffect(() => {
    if (!link) return undefined;
    const timer = window.setInterval(() => {
      setLeft((now) => {
        if (now <= 1) {
          setLink(null);
          return 0;
        }
        return now - 1;
      });
    }, 1000);
    return () => window.clearInterval(timer);
  }, [link]);
  const start = (next: DeviceLink) => {
    setLink(next);
    setLeft(next.expiresIn);
  };
  return { link, left, start };
}

/** Links a new device with a temporary QR code. */
export function LinkSection({ api }: { api: DevicesApi }) {
  const { link, left, start } = useLinkCountdown();
  const making = useBusyAction();
  const { busy } = making;
  const [copied, copy] = useCopied(COPIED_MS);
  const [showUrl, setShowUrl] = useState(false);

  const generate = () =>
    making.run(async () => {
      const next = await api.generateLink();
      if (next) {
        start(next);
        setShowUrl(false);
      }
    });
  const copyLink = () => {
    if (link) void copy(linkAddress(link));
  };

  return (
    <div className="flex flex-col gap-6">
      <h2 className="text-xl font-bold">Vincular Dispositivo</h2>
      <div className="flex flex-col items-center gap-4 rounded-2xl border border-current/10 p-6">
        {link ? (
          <>
            <div
              className="rounded-xl bg-white p-3"
              role="img"
              aria-label="Código QR para vincular"
            >
              <QRCodeSVG
                value={linkAddress(link)}
                size={190}
                level="M"
                fgColor="#1a1a2e"
                imageSettings={{ src: MARK, width: 32, height: 32, excavate: true }}
              />
            </div>
            <p className="font-mono text-lg" aria-live="polite">
              {countdownText(left)} restantes
            </p>
            <div className="flex flex-wrap justify-center gap-2">
              <button
                type="button"
                onClick={copyLink}
                className="rounded-lg border px-3 py-1.5 text-sm"
              >
                {copied ? "Copiado" : "Copiar enlace"}
              </button>
              <button
                type="button"
                onClick={() => setShowUrl((now) => !now)}
                className="rounded-lg border px-3 py-1.5 text-sm"
              >
                {showUrl ? "Ocultar enlace" : "Ver enlace"}
              </button>
              <button
                type="button"
                disabled={busy}
                onClick={() => void generate()}
                className="inline-flex items-center gap-1 rounded-lg border px-3 py-1.5 text-sm"
              >
                <RefreshCw className="h-4 w-4" aria-hidden />
                Generar nuevo codigo
              </button>
            </div>
            {showUrl && <p className="break-all font-mono text-xs">{linkAddress(link)}</p>}
          </>
        ) : (
          <>
            <QrCode className="h-16 w-16 opacity-40" aria-hidden />
            <p className="font-medium">Listo para vincular</p>
            <button
              type="button"
              disabled={busy}
              onClick={() => void generate()}
              className="rounded-lg bg-accent px-4 py-2 text-sm font-medium text-white disabled:opacity-50"
            >
              Generar Codigo QR
            </button>
          </>
        )}
      </div>
      <ol className="grid gap-3 sm:grid-cols-3">
        {STEPS.map(([title, detail], at) => (
          <li key={title} className="rounded-xl border border-current/10 p-4 text-sm">
            <p className="font-semibold">
              {at + 1}. {title}
            </p>
            {detail && <p className="opacity-70">{detail}</p>}
          </li>
        ))}
      </ol>
    </div>
  );
}
