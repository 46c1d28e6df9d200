// The form of each question. Each form only edits the ritual's answers and says when to move on,
// with the acknowledgement the assistant speaks before the next question.
import { useEffect, useState, type ReactNode } from "react";
import { themePresets } from "../../shell/theme";
import { KOKORO_VOICES } from "../../voice";
import { TONE_PRESETS } from "../../settings";
import {
  agentAck,
  BIZ_TYPES,
  capitalised,
  firstName,
  firstWord,
  GENDER_ACKS,
  NAME_SUGGESTIONS,
  ownerAck,
  passwordChecks,
  passwordStrength,
  STRENGTH_LABELS,
  SUGGESTION_EVERY_MS,
  THEME_ACKS,
  type Gender,
  type Language,
  type RitualForm,
  type StepId,
  type UseCase,
  type WebsiteProfile,
} from "./steps";
import type { SoundName } from "./sounds";

export const VOICE_SAMPLE = "Hola, soy Velmora uno. ¿Te gusta cómo sueno?";

export interface FormValues extends RitualForm {
  passwordConfirm: string;
  showPassword: boolean;
  themeId: string;
}

export interface StepFormProps {
  step: StepId;
  values: FormValues;
  patch(values: Partial<FormValues>): void;
  /** Moves to the next step; the acknowledgement is spoken before its line. */
  next(ack?: string): void;
  chooseUseCase(useCase: UseCase): void;
  setTheme(id: string): void;
  sound(name: SoundName): void;
  speakSample(text: string, voice: string): Promise<boolean>;
  website: WebsiteProfile | null;
  accent: string;
  onPasswordValid(): void;
}

const Title = ({ title, sub }: { title: string; sub?: string }) => (
  <div className="mb-4 text-center">
    <h2 className="text-xl font-semibold text-white">{title}</h2>
    {sub ? <p className="mt-1 text-sm text-white/75">{sub}</p> : null}
  </div>
);

function Primary({
  children,
  disabled,
  onClick,
}: {
  children: ReactNode;
  disabled?: boolean;
  onClick(): void;
}) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="mt-4 w-full rounded-xl bg-white px-4 py-3 text-sm font-semibold text-black disabled:opacity-30"
    >
      {children}
    </button>
  );
}

const inputClass =
  "w-full rounded-xl border border-white/15 bg-white/5 px-4 py-3 text-white placeholder-white/35 outline-none focus:border-white/40";

function Card({
  title,
  sub,
  selected,
  onClick,
  children,
}: {
  title: string;
  sub?: string;
  selected?: boolean;
  onClick(): void;
  children?: ReactNode;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-pressed={selected}
      className={`w-full rounded-xl border px-4 py-3 text-left transition ${
        selected ? "border-white/60 bg-white/10" : "border-white/10 bg-white/5 hover:bg-white/10"
      }`}
    >
      {children}
      <div className="text-sm font-medium text-white">{title}</div>
      {sub ? <div className="text-xs text-white/75">{sub}</div> : null}
    </button>
  );
}

function NameField({
  value,
  placeholder,
  onChange,
  onEnter,
  label,
}: {
  value: string;
  placeholder: string;
  onChange(value: string): void;
  onEnter(): void;
  label: string;
}) {
  return (
    <input
      autoFocus
      aria-label={label}
      className={inputClass}
      value={value}
      placeholder={placeholder}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") onEnter();
      }}
    />
  );
}

function AgentNameForm({ values, patch, next }: StepFormProps) {
  const list =
    values.useCase === "business" ? NAME_SUGGESTIONS.business : NAME_SUGGESTIONS.personal;
  const [at, setAt] = useState(0);
  const empty = values.agentName.trim() === "";
  useEffect(() => {
    if (!empty) return;
    const timer = window.setInterval(
      () => setAt((n) => (n + 1) % list.length),
      SUGGESTION_EVERY_MS,
    );
    return () => window.clearInterval(timer);
  }, [empty, list.length]);
  const business = values.useCase === "business";
  const go = () => {
    if (!empty) next(agentAck(values.agentName));
  };
  return (
    <>
      <Title
        title={business ? "Nombre del asistente" : "Dale un nombre"}
        sub={
          business
            ? `Tus clientes hablarán con este asistente en ${values.bizName.trim() || "tu negocio"}`
            : values.useCase === "home"
              ? "Toda la familia podrá llamarlo por este nombre"
              : "Puedes llamarme como quieras"
        }
      />
      <NameField
        label="Nombre del asistente"
        value={values.agentName}
        placeholder={list[at]}
        onChange={(agentName) => patch({ agentName })}
        onEnter={go}
      />
      {!empty ? (
        <p className="mt-2 text-center text-sm text-white/80">
          «Hola, soy {capitalised(values.agentName.trim())}»
        </p>
      ) : null}
      <Primary disabled={empty} onClick={go}>
        Continuar
      </Primary>
    </>
  );
}

function PasswordForm({ values, patch, next, onPasswordValid }: StepFormProps) {
  const checks = passwordChecks(values.password);
  const strength = passwordStrength(values.password);
  const mismatch = values.passwordConfirm !== "" && values.passwordConfirm !== values.password;
  const valid =
    checks.length && checks.digit && checks.symbol && !mismatch && values.passwordConfirm !== "";
  useEffect(() => {
    if (valid) onPasswordValid();
  }, [valid, onPasswordValid]);
  const type = values.showPassword ? "text" : "password";
  return (
    <>
      <Title title={values.useCase === "business" ? "Clave de administrador" : "Crea una clave"} />
      <div className="space-y-2">
        <div className="relative">
          <input
            autoFocus
            type={type}
            aria-label="Clave"
            autoComplete="new-password"
            className={inputClass}
            placeholder="Mínimo 8 caracteres"
            value={values.password}
            onChange={(event) => patch({ password: event.target.value })}
          />
          <button
            type="button"
            className="absolute right-3 top-1/2 -translate-y-1/2 text-xs text-white/75"
            onClick={() => patch({ showPassword: !values.showPassword })}
          >
            {values.showPassword ? "Ocultar clave" : "Mostrar clave"}
          </button>
        </div>
        <input
          type={type}
          aria-label="Repite la clave"
          autoComplete="new-password"
          className={inputClass}
          placeholder="Repite la clave"
          value={values.passwordConfirm}
          onChange={(event) => patch({ passwordConfirm: event.target.value })}
          onKeyDown={(event) => {
            if (event.key === "Enter" && valid) next();
          }}
        />
      </div>
      <div role="group" className="mt-3 flex items-center gap-2" aria-label="Fuerza de la clave">
        <div className="h-1 flex-1 overflow-hidden rounded bg-white/10">
          <div className="h-full bg-white/70" style={{ width: `${(strength / 4) * 100}%` }} />
        </div>
        {values.password ? (
          <span className="text-xs text-white/75">{STRENGTH_LABELS[strength]}</span>
        ) : null}
      </div>
      <ul className="mt-2 flex gap-3 text-xs">
        {(
          [
            ["8+ caracteres", checks.length],
            ["número", checks.digit],
            ["símbolo", checks.symbol],
          ] as const
        ).map(([label, ok]) => (
          <li key={label} className={ok ? "text-emerald-300" : "text-white/70"} data-ok={ok}>
            {ok ? "✓ " : "○ "}
            {label}
          </li>
        ))}
      </ul>
      {mismatch ? <p className="mt-2 text-xs text-rose-200">Las claves no coinciden</p> : null}
      <p className="mt-3 text-xs text-white/70">
        No hay recuperación: esta clave vive solo en tu equipo. Guárdala bien.
      </p>
      <Primary disabled={!valid} onClick={() => next()}>
        Continuar
      </Primary>
    </>
  );
}

function VoiceForm({ values, patch, next, speakSample }: StepFormProps) {
  const [playing, setPlaying] = useState<string | null>(null);
  const voices = KOKORO_VOICES.filter((voice) => voice.lang === "es");
  return (
    <>
      <Title title="Mi voz" sub="Toca una voz para escucharla" />
      <div className="space-y-2">
        {voices.map((voice) => (
          <Card
            key={voice.id}
            title={voice.name}
            sub={`${voice.gender === "male" ? "Masculina" : "Femenina"} · Español`}
            selected={values.voiceId === voice.id}
            onClick={() => {
              patch({ voiceId: voice.id });
              setPlaying(voice.id);
              void speakSample(VOICE_SAMPLE, voice.id).finally(() =>
                setPlaying((id) => (id === voice.id ? null : id)),
              );
            }}
          >
            <span className="float-right text-xs text-white/75">
              {playing === voice.id ? "Sonando…" : values.voiceId === voice.id ? "Elegida" : ""}
            </span>
          </Card>
        ))}
      </div>
      <Primary onClick={() => next()}>Continuar</Primary>
    </>
  );
}

function LocationForm({ values, patch, next, website }: StepFormProps) {
  const found = website?.location?.address?.trim() || website?.maps_url?.trim() ? website : null;
  const [editing, setEditing] = useState(!found);
  const empty = values.bizAddress.trim() === "" && values.bizMapsUrl.trim() === "";
  if (found && !editing) {
    return (
      <>
        <Title title="Tu ubicación" sub="Esto detecté de tu sitio — confírmalo" />
        {values.bizAddress ? <p className="text-center text-white">{values.bizAddress}</p> : null}
        {values.bizMapsUrl ? (
          <p className="mt-1 text-center text-xs text-white/75">Mapa de Google detectado</p>
        ) : null}
        <Primary onClick={() => next()}>Sí, es correcta</Primary>
        <button
          type="button"
          className="mt-2 w-full text-sm text-white/75"
          onClick={() => setEditing(true)}
        >
          Editar
        </button>
      </>
    );
  }
  return (
    <>
      <Title title="¿Dónde están?" sub="Tu dirección y, si quieres, tu link de Google Maps" />
      <div className="space-y-2">
        <input
          autoFocus
          aria-label="Dirección"
          className={inputClass}
          placeholder="Av. Principal 123, Col. Centro, Ciudad"
          value={values.bizAddress}
          onChange={(event) => patch({ bizAddress: event.target.value })}
        />
        <input
          aria-label="Link de Google Maps"
          className={inputClass}
          placeholder="Link de Google Maps (opcional)"
          value={values.bizMapsUrl}
          onChange={(event) => patch({ bizMapsUrl: event.target.value })}
        />
      </div>
      <Primary onClick={() => next()}>{empty ? "Omitir por ahora" : "Continuar"}</Primary>
    </>
  );
}

const GENDER_CHOICES: { id: Gender; label: string; sample: (first: string) => string }[] = [
  { id: "f", label: "En femenino", sample: (f) => `Bienvenida, ${f}. Ya estás lista.` },
  { id: "m", label: "En masculino", sample: (f) => `Bienvenido, ${f}. Ya estás listo.` },
  {
    id: "n",
    label: "Sin marcarlo",
    sample: (f) => `Te doy la bienvenida, ${f}. Ya está todo listo.`,
  },
];

const LANGUAGES: { id: Language; label: string }[] = [
  { id: "es", label: "Español" },
  { id: "en", label: "English" },
  { id: "auto", label: "Auto" },
];

export function StepForm(props: StepFormProps) {
  const { step, values, patch, next, chooseUseCase, setTheme, sound } = props;
  const business = values.useCase === "business";
  switch (step) {
    case "USE_CASE":
      return (
        <>
          <Title title="¿Cómo me usarás?" />
          <div className="space-y-2">
            <Card
              title="Uso personal"
              sub="Individual · Privacidad total"
              onClick={() => chooseUseCase("personal")}
            />
            <Card
              title="Hogar"
              sub="Domótica · IoT · Familia"
              onClick={() => chooseUseCase("home")}
            />
            <Card
              title="Empresarial"
              sub="Multi-tenant · Clientes · Servicios"
              onClick={() => chooseUseCase("business")}
            />
          </div>
        </>
      );
    case "OWNER": {
      const blank = values.ownerName.trim() === "";
      const go = () => {
        if (!blank) next(ownerAck(values.ownerName));
      };
      return (
        <>
          <Title title="¿Cómo te llamas?" />
          <NameField
            label="Tu nombre"
            value={values.ownerName}
            placeholder="Tu nombre"
            onChange={(ownerName) => patch({ ownerName })}
            onEnter={go}
          />
          {!blank ? (
            <p className="mt-2 text-center text-sm text-white/80">
              Hola, {firstName(values.ownerName)}
            </p>
          ) : null}
          <Primary disabled={blank} onClick={go}>
            Continuar
          </Primary>
        </>
      );
    }
    case "GENDER": {
      const first = firstWord(values.ownerName) || "tú";
      return (
        <>
          <Title title="¿Cómo me dirijo a ti?" />
          <div className="space-y-2">
            {GENDER_CHOICES.map((choice) => (
              <Card
                key={choice.id}
                title={choice.label}
                sub={choice.sample(first)}
                selected={values.gender === choice.id}
                onClick={() => {
                  patch({ gender: choice.id });
                  next(GENDER_ACKS[choice.id]);
                }}
              />
            ))}
          </div>
        </>
      );
    }
    case "HOME_NAME": {
      const blank = values.homeName.trim() === "";
      return (
        <>
          <Title title="Tu espacio" sub="Un nombre para identificar tu hogar" />
          <NameField
            label="Nombre del hogar"
            value={values.homeName}
            placeholder="Mi Casa, Departamento, Estudio…"
            onChange={(homeName) => patch({ homeName })}
            onEnter={() => !blank && next()}
          />
          <Primary disabled={blank} onClick={() => next()}>
            Continuar
          </Primary>
        </>
      );
    }
    case "VOICE":
      return <VoiceForm {...props} />;
    case "THEME":
      return (
        <>
          <Title title="Apariencia" sub="Elige el color de tu entorno" />
          <div className="grid grid-cols-2 gap-2">
            {themePresets.map((preset) => (
              <Card
                key={preset.id}
                title={preset.name}
                sub={preset.description}
                selected={values.themeId === preset.id}
                onClick={() => {
                  sound("tap");
                  setTheme(preset.id);
                }}
              >
                <span className="mb-1 flex gap-1" aria-hidden>
                  {preset.preview.map((colour) => (
                    <span
                      key={colour}
                      className="h-3 w-3 rounded-full"
                      style={{ background: colour }}
                    />
                  ))}
                </span>
              </Card>
            ))}
          </div>
          <Primary onClick={() => next(THEME_ACKS[values.themeId])}>Continuar</Primary>
        </>
      );
    case "AGENT_NAME":
      return <AgentNameForm {...props} />;
    case "PERSONALITY": {
      const tones = TONE_PRESETS.filter(
        (tone) => tone.id !== "custom" && (!business || tone.businessOk),
      );
      return (
        <>
          <Title title="¿Cómo te hablo?" sub="Toca un tono — así sonaré contigo" />
          <div className="max-h-64 space-y-2 overflow-y-auto">
            {tones.map((tone) => (
              <Card
                key={tone.id}
                title={tone.label}
                sub={`“${business && tone.businessSample ? tone.businessSample : tone.sample}”`}
                selected={values.tone === tone.id}
                onClick={() => {
                  sound("tap");
                  patch({ tone: tone.id });
                }}
              />
            ))}
          </div>
          <div className="mt-3 flex justify-center gap-2">
            {LANGUAGES.map((language) => (
              <button
                key={language.id}
                type="button"
                aria-pressed={values.language === language.id}
                onClick={() => {
                  sound("tap");
                  patch({ language: language.id });
                }}
                className={`rounded-full border px-3 py-1 text-xs ${
                  values.language === language.id
                    ? "border-white/60 bg-white/15 text-white"
                    : "border-white/15 text-white/75"
                }`}
              >
                {language.label}
              </button>
            ))}
          </div>
          <Primary onClick={() => next()}>Continuar</Primary>
        </>
      );
    }
    case "PASSWORD":
      return <PasswordForm {...props} />;
    case "BIZ_NAME": {
      const blank = values.bizName.trim() === "";
      return (
        <>
          <Title title="Tu negocio" sub="El nombre con el que tus clientes te conocen" />
          <NameField
            label="Nombre del negocio"
            value={values.bizName}
            placeholder="Hotel Luna, Clínica Dental Smile…"
            onChange={(bizName) => patch({ bizName })}
            onEnter={() => !blank && next()}
          />
          <Primary disabled={blank} onClick={() => next()}>
            Continuar
          </Primary>
        </>
      );
    }
    case "BIZ_TYPE":
      return (
        <>
          <Title
            title="Tipo de negocio"
            sub="Esto define las herramientas y el comportamiento del asistente"
          />
          <div className="grid grid-cols-2 gap-2">
            {BIZ_TYPES.map((type) => (
              <Card
                key={type.id}
                title={type.label}
                sub={type.description}
                selected={values.bizType === type.id}
                onClick={() => {
                  patch({ bizType: type.id });
                  next();
                }}
              />
            ))}
          </div>
        </>
      );
    case "BIZ_DESC": {
      const name = values.bizName.trim() || "tu negocio";
      return (
        <>
          <Title
            title={`Sobre ${name}`}
            sub="Servicios, horarios, reglas, lo que tus clientes deben saber"
          />
          <textarea
            autoFocus
            rows={4}
            aria-label="Descripción del negocio"
            className={inputClass}
            placeholder="Ejemplo: Somos un hotel boutique de 12 habitaciones en el centro. Check-in a las 3pm, check-out a las 12pm. Ofrecemos desayuno incluido y servicio de tours."
            value={values.bizDesc}
            onChange={(event) => patch({ bizDesc: event.target.value })}
          />
          <Primary onClick={() => next()}>
            {values.bizDesc.trim() ? "Continuar" : "Omitir por ahora"}
          </Primary>
        </>
      );
    }
    case "BIZ_LOCATION":
      return <LocationForm {...props} />;
    case "HARDWARE":
    case "IDENTITY":
    case "BIZ_WEBSITE":
    case "IOT":
      return null;
  }
}
