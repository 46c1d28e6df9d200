// The v3 login page's steps: they render the page's state and hand every change back to it.
import { Eye, EyeOff } from "lucide-react";
import { useState, type Dispatch, type FormEvent, type ReactNode, type RefObject } from "react";
import { useArrivalFocus } from "../dialogs";
import { V3Switch } from "../v3kit";
import { Keypad } from "./Keypad";
import { ProfileAvatar } from "./ProfileAvatar";
import {
  displayName,
  v3CredentialBadge,
  v3RoleGroup,
  v3RoleLabel,
  V3_GROUPS,
  type LoginProfile,
} from "./roles";
import { secondFactorReady, type V3LoginAction, type V3LoginState } from "./v3Login";

const TEXT_1 = "text-[color:var(--tx1)]";
const TEXT_2 = "text-[color:var(--tx2)]";
const TEXT_3 = "text-[color:var(--tx3)]";
const SURFACE = "bg-[rgba(var(--velo),0.05)] border border-[rgba(var(--velo),0.09)]";
const KEY = `h-14 rounded-2xl ${SURFACE} ${TEXT_1} text-xl font-medium transition-colors hover:bg-[rgba(var(--velo),0.1)] disabled:opacity-40`;
const PRIMARY =
  "rounded-full bg-[color:var(--tx1)] px-6 py-3 font-semibold text-[color:var(--tx-inv)] transition-opacity disabled:cursor-not-allowed disabled:opacity-40";
const LINK = `text-sm ${TEXT_2} underline-offset-4 hover:underline`;

export function StepTitle({ title, subtitle }: { title: string; subtitle?: ReactNode }) {
  return (
    <header className="text-center">
      <h1 className={`fd text-[32px] leading-tight ${TEXT_1}`}>{title}</h1>
      {subtitle && <div className={`mt-2 text-[15px] ${TEXT_2}`}>{subtitle}</div>}
    </header>
  );
}

export function WhoStep({
  profiles,
  espacio,
  onChoose,
}: {
  profiles: readonly LoginProfile[];
  espacio: string;
  onChoose(profile: LoginProfile): void;
}) {
  // The step opens on its first card, as listed, once the profiles are there.
  const first = V3_GROUPS.flatMap((group) =>
    profiles.filter((profile) => v3RoleGroup(profile) === group),
  )[0];
  const firstCard = useArrivalFocus<HTMLButtonElement>(!!first);
  return (
    <div className="flex w-full flex-col items-center gap-7">
      <StepTitle
        title="¿Quién eres?"
        subtitle={espacio ? `Espacio de ${espacio} · elige tu perfil` : "Elige tu perfil"}
      />
      {profiles.length === 0 ? (
        <p className={`text-sm ${TEXT_3}`} role="status">
          Buscando los perfiles de tu caja…
        </p>
      ) : (
        V3_GROUPS.map((group) => {
          const members = profiles.filter((profile) => v3RoleGroup(profile) === group);
          if (members.length === 0) return null;
          return (
            <section key={group} aria-label={group} className="w-full max-w-[560px]">
              <h2
                className={`mb-2 text-center text-xs font-semibold uppercase tracking-[0.14em] ${TEXT_3}`}
              >
                {group}
              </h2>
              <div className="flex flex-wrap justify-center gap-2.5">
                {members.map((profile, at) => (
                  <button
                    key={`${profile.id}-${at}`}
                    ref={profile === first ? firstCard : undefined}
                    type="button"
                    onClick={() => onChoose(profile)}
                    className={`flex w-[212px] items-center gap-3 rounded-2xl px-3.5 py-3 text-left transition-colors hover:bg-[rgba(var(--velo),0.1)] ${SURFACE}`}
                  >
                    <ProfileAvatar name={displayName(profile)} size={36} />
                    <span className="min-w-0 flex-1">
                      <span className={`block truncate font-medium ${TEXT_1}`}>
                        {displayName(profile)}
                      </span>
                      <span className={`block truncate text-xs ${TEXT_3}`}>
                        {v3RoleLabel(profile)}
                      </span>
                    </span>
                    <span
                      className={`rounded-md px-1.5 py-0.5 font-mono text-[10px] tracking-wider ${TEXT_3} bg-[rgba(var(--velo),0.07)]`}
                    >
                      {v3CredentialBadge(profile)}
                    </span>
                  </button>
                ))}
              </div>
            </section>
          );
        })
      )}
    </div>
  );
}

function Chosen({ profile }: { profile: LoginProfile }) {
  return (
    <div className="flex flex-col items-center gap-2">
      <ProfileAvatar name={displayName(profile)} size={56} />
      <div className={`fd text-2xl ${TEXT_1}`}>{displayName(profile)}</div>
      <div className={`text-sm ${TEXT_3}`}>{v3RoleLabel(profile)}</div>
    </div>
  );
}

function Alert({ text }: { text: string }) {
  return (
    <p role="alert" className="text-center text-sm text-[color:var(--mal-tx)]">
      {text}
    </p>
  );
}

/** The six boxes of a PIN or a one-time code. */
function Boxes({
  count,
  filled,
  caretAt,
  show,
}: {
  count: number;
  filled: string;
  caretAt: number | null;
  /** Show the characters (a code) or only dots (a PIN). */
  show: boolean;
}) {
  return (
    <div className="flex justify-center gap-2.5" aria-hidden>
      {Array.from({ length: count }, (_, at) => {
        const char = filled[at];
        const caret = caretAt === at;
        return show ? (
          <span
            key={at}
            data-caret={caret || undefined}
            className={`flex h-14 w-11 items-center justify-center rounded-xl font-mono text-2xl ${TEXT_1} ${SURFACE} ${caret ? "border-[color:var(--tx2)]" : ""}`}
          >
            {char ??
              (caret ? <span className="h-6 w-0.5 animate-pulse bg-[color:var(--tx1)]" /> : "")}
          </span>
        ) : (
          <span
            key={at}
            className={`h-3.5 w-3.5 rounded-full border border-[color:var(--tx3)] ${char ? "bg-[color:var(--tx1)]" : ""}`}
          />
        );
      })}
    </div>
  );
}

/**
 * Six boxes over a transparent field that holds the value and takes the typing and pasting: dots
 * for a PIN, or the digits of a one-time code with a caret on the next box while it has focus.
 */
function BoxedField({
  secret,
  label,
  field,
  readOnly,
  value,
  onChange,
}: {
  secret: boolean;
  label: string;
  field: RefObject<HTMLInputElement>;
  readOnly: boolean;
  value: string;
  onChange(value: string): void;
}) {
  const [focused, setFocused] = useState(false);
  // The real field is invisible over the boxes, so the boxes' frame shows that it has the focus.
  return (
    <div className="vel-focus-frame relative rounded-xl">
      <Boxes
        count={6}
        filled={value}
        caretAt={!secret && focused && value.length < 6 ? value.length : null}
        show={!secret}
      />
      <input
        ref={field}
        type={secret ? "password" : "text"}
        inputMode="numeric"
        autoComplete={secret ? "off" : "one-time-code"}
        aria-label={label}
        readOnly={readOnly}
        value={value}
        onFocus={() => setFocused(true)}
        onBlur={() => setFocused(false)}
        onChange={(event) => onChange(event.target.value)}
        className="absolute inset-0 h-full w-full cursor-pointer opacity-0"
      />
    </div>
  );
}

interface StepProps {
  state: V3LoginState;
  dispatch: Dispatch<V3LoginAction>;
  field: RefObject<HTMLInputElement>;
  shaker: RefObject<HTMLDivElement>;
  onSubmit(): void;
}

const submitting = (onSubmit: () => void) => (event: FormEvent) => {
  event.preventDefault();
  onSubmit();
};

export function PinStep({ state, dispatch, field, shaker, onSubmit }: StepProps) {
  const ready = !state.busy && state.pin.length >= 4;
  return (
    <form onSubmit={submitting(onSubmit)} className="flex w-full flex-col items-center gap-5">
      {state.chosen && <Chosen profile={state.chosen} />}
      <div ref={shaker} className="relative px-2 py-3">
        <BoxedField
          secret
          label="PIN de 4 a 6 dígitos"
          field={field}
          readOnly={state.busy}
          value={state.pin}
          onChange={(value) => dispatch({ type: "pin", value })}
        />
      </div>
      {state.error ? (
        <Alert text={state.error} />
      ) : (
        <p className={`text-sm ${TEXT_3}`}>Escribe tu PIN de 4 a 6 dígitos</p>
      )}
      <Keypad
        className="w-[264px] gap-3"
        keyClassName={KEY}
        disabled={state.busy}
        digitLabel={(digit) => `Dígito ${digit}`}
        onDigit={(digit) => dispatch({ type: "pin", value: state.pin + digit })}
        bottomLeft={
          <button
            type="button"
            aria-label="Borrar un dígito"
            className={`${KEY} text-sm`}
            disabled={state.busy}
            onClick={() => dispatch({ type: "pin", value: state.pin.slice(0, -1) })}
          >
            Borrar
          </button>
        }
        bottomRight={
          <button
            type="submit"
            aria-label="Entrar"
            className={`${KEY} text-sm font-semibold`}
            disabled={!ready}
          >
            Entrar
          </button>
        }
      />
    </form>
  );
}

export function PassStep({ state, dispatch, field, shaker, onSubmit }: StepProps) {
  return (
    <form onSubmit={submitting(onSubmit)} className="flex w-full flex-col items-center gap-5">
      {state.chosen && <Chosen profile={state.chosen} />}
      <div ref={shaker} className="flex w-[420px] max-w-full flex-col gap-2">
        <label htmlFor="v3-login-clave" className={`text-sm font-medium ${TEXT_2}`}>
          Clave
        </label>
        <div className="relative">
          <input
            id="v3-login-clave"
            ref={field}
            type={state.showPassword ? "text" : "password"}
            autoComplete="current-password"
            placeholder="Tu clave"
            readOnly={state.busy}
            value={state.password}
            onChange={(event) => dispatch({ type: "password", value: event.target.value })}
            className={`cf-input w-full pr-12`}
          />
          <button
            type="button"
            aria-label={state.showPassword ? "Ocultar clave" : "Mostrar clave"}
            onClick={() => dispatch({ type: "showPassword" })}
            className={`absolute inset-y-0 right-0 flex w-11 items-center justify-center ${TEXT_3} hover:text-[color:var(--tx1)]`}
          >
            {state.showPassword ? <EyeOff aria-hidden size={18} /> : <Eye aria-hidden size={18} />}
          </button>
        </div>
      </div>
      {state.error && <Alert text={state.error} />}
      <button type="submit" className={PRIMARY} disabled={state.busy || !state.password}>
        Entrar
      </button>
    </form>
  );
}

export function TwoFactorStep({
  state,
  dispatch,
  field,
  shaker,
  onSubmit,
  onCancel,
}: StepProps & { onCancel(): void }) {
  return (
    <form onSubmit={submitting(onSubmit)} className="flex w-full flex-col items-center gap-5">
      <StepTitle
        title="Verificación en dos pasos"
        subtitle={
          state.useBackup
            ? "Escribe uno de tus códigos de respaldo."
            : "Escribe el código de 6 dígitos de tu app de autenticación."
        }
      />
      <div ref={shaker} className="flex w-[420px] max-w-full flex-col items-center gap-2">
        {state.useBackup ? (
          <>
            <label htmlFor="v3-login-respaldo" className={`self-start text-sm ${TEXT_2}`}>
              Código de respaldo
            </label>
            <input
              id="v3-login-respaldo"
              ref={field}
              type="text"
              autoComplete="one-time-code"
              autoCapitalize="characters"
              spellCheck={false}
              placeholder="XXXX-XXXX"
              readOnly={state.busy}
              value={state.backup}
              onChange={(event) => dispatch({ type: "backup", value: event.target.value })}
              className="cf-input cf-mono w-full text-center text-lg tracking-[0.2em]"
            />
          </>
        ) : (
          <BoxedField
            secret={false}
            label="Código de 6 dígitos"
            field={field}
            readOnly={state.busy}
            value={state.digits}
            onChange={(value) => dispatch({ type: "digits", value })}
          />
        )}
      </div>
      <button
        type="button"
        className={LINK}
        onClick={() => dispatch({ type: "useBackup", on: !state.useBackup })}
      >
        {state.useBackup ? "Usar la app de autenticación" : "Usar un código de respaldo"}
      </button>
      <div className="flex items-center gap-3">
        <V3Switch
          on={state.trust}
          t="Confiar en esta computadora durante 30 días"
          onClick={() => dispatch({ type: "trust", on: !state.trust })}
        />
        <span className={`text-sm ${TEXT_2}`} aria-hidden>
          Confiar en esta computadora durante 30 días
        </span>
      </div>
      {state.error && <Alert text={state.error} />}
      <div className="flex items-center gap-3">
        <button type="button" className={LINK} onClick={onCancel}>
          Cancelar
        </button>
        <button type="submit" className={PRIMARY} disabled={!secondFactorReady(state)}>
          Continuar
        </button>
      </div>
    </form>
  );
}
