// The classic dialog "Vincular WhatsApp": by pairing code (the default) or by QR, both fed by the
// one linking stream of the panel, which closing the dialog ends.
import { QRCodeSVG } from "qrcode.react";
import { useEffect, useRef, useState } from "react";
import { useModalFocus } from "../../shell/focus";
import { fieldClass, Notice, primaryButton, quietButton } from "../classic/parts";
import { classicWhatsApp, numberPath, refusal, type ClassicWhatsApp } from "./api";
import { createStreamSlot, qrPath, type StreamSlot } from "./eventStream";
import { digitsOf, MIN_PHONE_DIGITS, pairingCode } from "./model";

export interface ClassicLinkDialogProps {
  id: string;
  onLinked(): void;
  onClose(): void;
  api?: ClassicWhatsApp;
  slot?: StreamSlot;
}

export function ClassicLinkDialog({
  id,
  onLinked,
  onClose,
  api = classicWhatsApp,
  slot: given,
}: ClassicLinkDialogProps) {
  const [slot] = useState(() => given ?? createStreamSlot());
  const [way, setWay] = useState<"number" | "qr">("number");
  const [qr, setQr] = useState<string | null>(null);
  const [code, setCode] = useState<string | null>(null);
  const [linked, setLinked] = useState(false);
  const [phone, setPhone] = useState("");
  const [asking, setAsking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const linkedRef = useRef(onLinked);
  linkedRef.current = onLinked;
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog, { onClose, initial: "field" });

  useEffect(() => {
    let live = true;
    void api.call(numberPath(id, "qr-reconnect"), { method: "POST" }).then(() => {
      if (!live) return;
      slot.start(qrPath(id), ({ event, data }) => {
        if (event === "qr" && typeof data.qr === "string") setQr(data.qr);
        if (event === "code" && typeof data.code === "string") {
          setCode(data.code);
          setAsking(false);
        }
        if (event === "connected") {
          slot.stop();
          setLinked(true);
          linkedRef.current();
        }
      });
    });
    return () => {
      live = false;
      slot.stop();
    };
  }, [id, slot, api]);

  const askCode = async () => {
    const digits = digitsOf(phone);
    if (digits.length < MIN_PHONE_DIGITS) {
      setError("Número inválido. Incluye país y lada (ej. 5215555555555).");
      return;
    }
    setError(null);
    setAsking(true);
    const reply = await api.call(numberPath(id, "pairing-code"), { body: { phone: digits } });
    if (!reply.ok) {
      setAsking(false);
      setError(refusal(reply, "Error"));
    }
  };

  return (
    <div
      ref={dialog}
      role="dialog"
      aria-modal="true"
      aria-label="Vincular WhatsApp"
      tabIndex={-1}
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40"
    >
      <div className="flex w-[26rem] flex-col gap-4 rounded-2xl bg-white p-6 text-slate-900 shadow-xl">
        <header className="flex items-center">
          <h3 className="flex-1 text-lg font-semibold">Vincular WhatsApp</h3>
          <button type="button" aria-label="Cerrar" className={quietButton} onClick={onClose}>
            ✕
          </button>
        </header>
        {linked ? (
          <Notice tone="ok" text="¡Vinculado!" />
        ) : (
          <>
            <div className="flex gap-2" role="tablist">
              {(
                [
                  ["number", "Con número (fácil)"],
                  ["qr", "Código QR"],
                ] as const
              ).map(([value, label]) => (
                <button
                  key={value}
                  type="button"
                  role="tab"
                  aria-selected={way === value}
                  className={way === value ? primaryButton : quietButton}
                  onClick={() => setWay(value)}
                >
                  {label}
                </button>
              ))}
            </div>
            {way === "number" && code === null && (
              <div className="flex flex-col gap-2">
                <label className="text-sm" htmlFor="wa-pair-phone">
                  Escribe el número del negocio (con país y lada):
                </label>
                <div className="flex gap-2">
                  <input
                    id="wa-pair-phone"
                    className={`${fieldClass} flex-1`}
                    inputMode="tel"
                    value={phone}
                    onChange={(e) => setPhone(e.target.value)}
                  />
                  <button
                    type="button"
                    className={primaryButton}
                    disabled={asking}
                    onClick={() => void askCode()}
                  >
                    Obtener
                  </button>
                </div>
                {asking && <p className="text-sm opacity-70">Generando código…</p>}
              </div>
            )}
            {way === "number" && code !== null && (
              <div className="flex flex-col gap-2 text-sm">
                <ol className="list-decimal pl-5">
                  <li>WhatsApp → Ajustes → Dispositivos vinculados</li>
                  <li>Vincular un dispositivo → Vincular con número de teléfono</li>
                  <li>Ingresa este código:</li>
                </ol>
                <p
                  aria-label="Código de vinculación"
                  className="text-center font-mono text-3xl tracking-widest"
                >
                  {pairingCode(code)}
                </p>
                <button
                  type="button"
                  className={quietButton}
                  onClick={() => {
                    setCode(null);
                    setPhone("");
                  }}
                >
                  Usar otro número
                </button>
              </div>
            )}
            {way === "qr" && (
              <div className="flex flex-col items-center gap-2 text-sm">
                {qr ? (
                  <QRCodeSVG value={qr} size={200} aria-label="Código QR" role="img" />
                ) : (
                  <p className="opacity-70">Generando QR…</p>
                )}
                <ol className="list-decimal self-start pl-5">
                  <li>WhatsApp → Ajustes → Dispositivos vinculados</li>
                  <li>Vincular un dispositivo</li>
                  <li>Escanea desde WhatsApp (no con la cámara normal)</li>
                </ol>
              </div>
            )}
            {error && <Notice tone="bad" text={error} />}
          </>
        )}
      </div>
    </div>
  );
}
