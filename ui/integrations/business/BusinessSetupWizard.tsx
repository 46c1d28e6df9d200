// "Tu asistente en WhatsApp": the one-time set-up of a business box, from the kind of business to
// a linked number that already answers customers.
import { QRCodeSVG } from "qrcode.react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { focusIsFree } from "../../shell/focus";
import { fieldClass, Notice, primaryButton, quietButton } from "../classic/parts";
import { classicWhatsApp, type ClassicWhatsApp } from "../whatsapp/api";
import { createStreamSlot, type StreamSlot } from "../whatsapp/eventStream";
import { browserZone, DAYS, templateIcon } from "./model";
import { SetupFlow, type SetupState } from "./setupFlow";

export interface BusinessSetupWizardProps {
  onComplete(): void;
  api?: ClassicWhatsApp;
  slot?: StreamSlot;
  zone?: () => string;
}

export function BusinessSetupWizard({
  onComplete,
  api = classicWhatsApp,
  slot,
  zone = browserZone,
}: BusinessSetupWizardProps) {
  const [, setState] = useState<SetupState | null>(null);
  const [flow] = useState(
    () =>
      new SetupFlow({
        call: (path, init) => api.call(path, init),
        slot: slot ?? createStreamSlot(),
        zone,
        onComplete,
        onChange: setState,
      }),
  );
  useEffect(() => {
    flow.arrive();
    void flow.loadTemplates();
    return () => flow.leave();
  }, [flow]);
  const s = flow.current;
  const card = useRef<HTMLElement>(null);
  // The set-up replaces the whole app, and each step the one before: the keyboard starts on the
  // step's title, where a screen reader also says where the user is.
  useEffect(() => {
    if (focusIsFree()) card.current?.querySelector<HTMLElement>("h1")?.focus();
  }, [s.step]);

  return (
    <main className="flex min-h-screen items-center justify-center bg-slate-50 p-6 text-slate-900">
      <section
        ref={card}
        aria-label="Tu asistente en WhatsApp"
        className="flex w-full max-w-xl flex-col gap-5 rounded-3xl bg-white p-8 shadow-lg"
      >
        <Step flow={flow} state={s} />
      </section>
    </main>
  );
}

function Head({ title, text }: { title: string; text?: string }) {
  return (
    <header>
      <h1 tabIndex={-1} data-focus-landing className="text-2xl font-semibold">
        {title}
      </h1>
      {text && <p className="text-sm text-slate-600">{text}</p>}
    </header>
  );
}

function Row({ children }: { children: ReactNode }) {
  return <div className="flex justify-between gap-2">{children}</div>;
}

function BackNext({ flow, ready }: { flow: SetupFlow; ready: boolean }) {
  return (
    <Row>
      <button type="button" className={quietButton} onClick={() => flow.back()}>
        Atrás
      </button>
      <button type="button" className={primaryButton} disabled={!ready} onClick={() => flow.next()}>
        Continuar
      </button>
    </Row>
  );
}

function Step({ flow, state: s }: { flow: SetupFlow; state: SetupState }) {
  switch (s.step) {
    case "intro":
      return (
        <>
          <Head
            title="Tu asistente en WhatsApp"
            text="En unos pasos, tu negocio responde a tus clientes por WhatsApp."
          />
          <Row>
            <button type="button" className={quietButton} onClick={() => void flow.complete()}>
              Ahora no
            </button>
            <button type="button" className={primaryButton} onClick={() => flow.begin()}>
              Comenzar
            </button>
          </Row>
        </>
      );
    case "vertical":
      return (
        <>
          <Head
            title="¿Qué tipo de negocio es?"
            text="Elijo los temas que tu asistente atenderá."
          />
          <ul className="grid grid-cols-2 gap-3">
            {s.templates.map((t) => (
              <li key={t.id}>
                <button
                  type="button"
                  className="flex w-full flex-col items-start gap-1 rounded-2xl border border-slate-200 p-4 text-left hover:border-accent"
                  onClick={() => flow.choose(t)}
                >
                  <span aria-hidden="true" className="text-2xl">
                    {templateIcon(t.icon)}
                  </span>
                  <span className="font-medium">{t.label}</span>
                  <span className="text-xs text-slate-600">{t.topics.slice(0, 4).join(" · ")}</span>
                </button>
              </li>
            ))}
          </ul>
          <Row>
            <button type="button" className={quietButton} onClick={() => flow.back()}>
              Atrás
            </button>
          </Row>
        </>
      );
    case "name":
      return (
        <>
          <Head title="¿Cómo se llama tu negocio?" text="Así te identificarán tus clientes." />
          <input
            aria-label="Nombre del negocio"
            className={fieldClass}
            placeholder={s.template?.business_name_example || "Mi Negocio"}
            value={s.name}
            autoFocus
            onChange={(e) => flow.edit({ name: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === "Enter") flow.next();
            }}
          />
          {flow.reply !== "" && (
            <div className="rounded-xl bg-slate-100 p-3 text-sm">
              <p className="text-xs font-medium text-slate-600">Responderá así fuera de tema</p>
              <p>{flow.reply}</p>
            </div>
          )}
          <BackNext flow={flow} ready={s.name.trim() !== ""} />
        </>
      );
    case "hours":
      return (
        <>
          <Head title="Horario de atención" text="¿Cuándo está abierto tu negocio?" />
          <ul className="flex flex-col gap-2">
            {DAYS.map(([key, label]) => {
              const day = s.hours[key];
              return (
                <li key={key} className="flex items-center gap-3 text-sm">
                  <label className="flex w-32 items-center gap-2">
                    <input
                      type="checkbox"
                      checked={day.open}
                      onChange={(e) => flow.setDay(key, { open: e.target.checked })}
                    />
                    {label}
                  </label>
                  {day.open ? (
                    <>
                      <input
                        type="time"
                        aria-label={`${label} desde`}
                        className={fieldClass}
                        value={day.from}
                        onChange={(e) => flow.setDay(key, { from: e.target.value })}
                      />
                      <input
                        type="time"
                        aria-label={`${label} hasta`}
                        className={fieldClass}
                        value={day.to}
                        onChange={(e) => flow.setDay(key, { to: e.target.value })}
                      />
                    </>
                  ) : (
                    <span className="text-slate-600">Cerrado</span>
                  )}
                </li>
              );
            })}
          </ul>
          <BackNext flow={flow} ready />
        </>
      );
    case "topics":
      return (
        <>
          <Head title="Temas que atenderá" text="Toca la ✕ para quitar los que no apliquen." />
          <ul className="flex flex-wrap gap-2">
            {s.topics.map((topic) => (
              <li
                key={topic}
                className="flex items-center gap-1 rounded-full bg-accent-light px-3 py-1 text-sm"
              >
                {topic}
                <button
                  type="button"
                  aria-label={`Quitar ${topic}`}
                  onClick={() => flow.dropTopic(topic)}
                >
                  ✕
                </button>
              </li>
            ))}
          </ul>
          <BackNext flow={flow} ready={s.topics.length > 0} />
        </>
      );
    case "connect":
      return <Connect flow={flow} state={s} />;
    case "done":
      return <Done flow={flow} state={s} />;
  }
}

function Connect({ flow, state: s }: { flow: SetupFlow; state: SetupState }) {
  if (s.numberId !== null) {
    return (
      <>
        <Head title="Conectar WhatsApp" text="Escanea el código con tu WhatsApp." />
        <div className="flex flex-col items-center gap-3 text-sm">
          {s.qr ? (
            <QRCodeSVG value={s.qr} size={208} role="img" aria-label="Código QR" />
          ) : (
            <p className="text-slate-600">Generando QR…</p>
          )}
          <p>WhatsApp → Dispositivos vinculados → Vincular un dispositivo</p>
          {s.expired && (
            <>
              <Notice tone="wait" text="El código expiró. Reintenta." />
              <button type="button" className={primaryButton} onClick={() => void flow.retryQr()}>
                Reintentar
              </button>
            </>
          )}
        </div>
      </>
    );
  }
  return (
    <>
      <Head title="Conectar WhatsApp" />
      <Notice
        tone="wait"
        text="Estás en modo Alpha. La WhatsApp verificada (Cloud API) llegará en una próxima actualización; migraremos sin perder tu configuración."
      />
      <label className="flex gap-2 text-sm">
        <input
          type="checkbox"
          checked={s.consentRisk}
          onChange={(e) => flow.edit({ consentRisk: e.target.checked })}
        />
        Entiendo que en modo Alpha el número puede ser limitado por WhatsApp y que no debo usar el
        número personal de un cliente.
      </label>
      <label className="flex gap-2 text-sm">
        <input
          type="checkbox"
          checked={s.consentBusiness}
          onChange={(e) => flow.edit({ consentBusiness: e.target.checked })}
        />
        Acepto vincular un número del negocio (no personal) y los términos del anexo legal (LEG-16).
      </label>
      {s.error && <Notice tone="bad" text={s.error} />}
      <Row>
        <button
          type="button"
          className={quietButton}
          disabled={s.creating}
          onClick={() => flow.back()}
        >
          Atrás
        </button>
        <button
          type="button"
          className={primaryButton}
          disabled={!flow.canConnect}
          onClick={() => void flow.connect()}
        >
          Conectar WhatsApp
        </button>
      </Row>
    </>
  );
}

function Done({ flow, state: s }: { flow: SetupFlow; state: SetupState }) {
  return (
    <>
      <Head
        title="¡Vinculado!"
        text={`${s.name.trim() || "Tu negocio"} ya responde por WhatsApp.`}
      />
      {s.configFailed && (
        <div className="flex items-center gap-2">
          <Notice tone="bad" text="No pude guardar los datos del negocio en este número" />
          <button
            type="button"
            className={quietButton}
            disabled={s.savingConfig}
            onClick={() => void flow.retryConfig()}
          >
            Reintentar
          </button>
        </div>
      )}
      <div className="flex gap-2">
        <input
          aria-label="Teléfono para la prueba"
          className={`${fieldClass} flex-1`}
          inputMode="tel"
          value={s.testPhone}
          onChange={(e) => flow.edit({ testPhone: e.target.value })}
        />
        <button
          type="button"
          className={quietButton}
          disabled={s.testState === "sending" || s.testPhone.trim() === ""}
          onClick={() => void flow.sendTest()}
        >
          Enviar mensaje de prueba
        </button>
      </div>
      {s.testState === "sent" && <Notice tone="ok" text="Enviado" />}
      {s.testState === "failed" && s.testError && <Notice tone="bad" text={s.testError} />}
      <Row>
        <span />
        <button type="button" className={primaryButton} onClick={() => void flow.complete()}>
          Finalizar
        </button>
      </Row>
    </>
  );
}
