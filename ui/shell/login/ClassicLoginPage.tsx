import { ArrowLeft, Eye, EyeOff, Lock } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { useArrivalFocus } from "../dialogs";
import { Orb } from "../orbs";
import { codeInput, digitsOnly, errorMessage, secondFactorOf } from "./inputs";
import { DeleteKey, Keypad } from "./Keypad";
import { ProfileAvatar } from "./ProfileAvatar";
import {
  CLASSIC_GROUPS,
  classicGroup,
  classicSubtitle,
  displayName,
  isAdminLevel,
  profileList,
  type LoginProfile,
} from "./roles";
import type { SignInCallbacks } from "./types";
import { useWindowWidth } from "./useTimers";

export interface ClassicLoginPageProps extends SignInCallbacks {
  profiles: readonly LoginProfile[];
  agentName?: string;
  darkMode?: boolean;
}

type Step = "profiles" | "pin" | "password" | "2fa";

const FIELD =
  "w-full rounded-xl border border-white/10 bg-white/5 px-4 py-3 text-white outline-none placeholder:text-white/50 focus:border-white/30";
const PRIMARY =
  "w-full rounded-xl bg-white py-3 font-semibold text-black transition-opacity disabled:cursor-not-allowed disabled:opacity-40";
const GHOST =
  "inline-flex items-center gap-1.5 text-sm text-white/50 transition-colors hover:text-white";
const KEY =
  "h-14 rounded-2xl bg-white/5 text-xl font-medium text-white transition-colors hover:bg-white/10 disabled:opacity-40";

/** The classic design's signed-out page: choose a profile, then its PIN or password, then the code. */
export function ClassicLoginPage({
  profiles,
  onLoginAdmin,
  onLoginPin,
  onVerify2FA,
}: ClassicLoginPageProps) {
  const list = profileList(profiles);
  const [step, setStep] = useState<Step>("profiles");
  const [chosen, setChosen] = useState<LoginProfile | null>(null);
  const [pin, setPin] = useState("");
  const [password, setPassword] = useState("");
  const [showPassword, setShowPassword] = useState(false);
  const [code, setCode] = useState("");
  const [trust, setTrust] = useState(false);
  const [totp, setTotp] = useState<{ token: string; profileName: string | null } | null>(null);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const wide = useWindowWidth() >= 768;
  // The profile step opens on its first row, as listed; the other steps focus their own field.
  const firstProfile = CLASSIC_GROUPS.flatMap((group) =>
    list.filter((profile) => classicGroup(profile) === group.id),
  )[0];
  const firstRow = useArrivalFocus<HTMLButtonElement>(step === "profiles" && !!firstProfile);

  const forgetSecrets = () => {
    setPin("");
    setPassword("");
    setShowPassword(false);
    setCode("");
    setTrust(false);
  };
  const toProfiles = () => {
    forgetSecrets();
    setTotp(null);
    setChosen(null);
    setError("");
    setStep("profiles");
  };
  // Escape steps back to the profiles from any later step, as «Volver» does, once no call runs.
  const latestBack = useRef(toProfiles);
  latestBack.current = toProfiles;
  const canStepBack = step !== "profiles" && !busy;
  useEffect(() => {
    if (!canStepBack) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) latestBack.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [canStepBack]);
  const choose = (profile: LoginProfile) => {
    forgetSecrets();
    setError("");
    setChosen(profile);
    setStep(isAdminLevel(profile) ? "password" : "pin");
  };

  /** Runs one sign-in call; whatever it ends in, the secret typed for it is gone afterwards. */
  const attempt = async (call: () => Promise<unknown>, fallback: string, clear: () => void) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError("");
    try {
      const second = secondFactorOf(await call());
      if (second) {
        if (!second.token) throw new Error("");
        forgetSecrets();
        setTotp(second);
        setStep("2fa");
      }
    } catch (failure) {
      setError(errorMessage(failure) || fallback);
    } finally {
      clear();
      running.current = false;
      setBusy(false);
    }
  };

  const submitPin = (event?: FormEvent) => {
    event?.preventDefault();
    if (!chosen || pin.length < 4) return;
    const id = chosen.id;
    void attempt(
      () => onLoginPin(id, pin),
      "PIN incorrecto",
      () => setPin(""),
    );
  };
  const submitPassword = (event: FormEvent) => {
    event.preventDefault();
    if (!password) return;
    void attempt(
      () => onLoginAdmin(password),
      "Contraseña incorrecta",
      () => setPassword(""),
    );
  };
  const submitCode = (event: FormEvent) => {
    event.preventDefault();
    if (!totp || code.length < 6) return;
    const token = totp.token;
    void attempt(
      () => onVerify2FA(token, code, trust),
      "Código 2FA incorrecto",
      () => setCode(""),
    );
  };

  const orbSize = (wide ? 300 : 240) * (step === "profiles" ? 0.9 : 0.75);
  const name = chosen ? displayName(chosen) : "";
  const alert = error ? (
    <p
      role="alert"
      className="mb-4 w-full rounded-xl border border-red-500/30 bg-red-500/10 px-4 py-2.5 text-center text-sm text-red-300"
    >
      {error}
    </p>
  ) : null;

  let body: ReactNode;
  if (step === "profiles") {
    body = (
      <>
        <Heading title="Bienvenido" subtitle="Selecciona tu perfil para continuar" />
        {list.length === 0 ? (
          <p className="text-center text-sm text-white/50">No hay perfiles configurados</p>
        ) : (
          <div className="flex w-full flex-col gap-6">
            {CLASSIC_GROUPS.map((group) => {
              const members = list.filter((profile) => classicGroup(profile) === group.id);
              if (members.length === 0) return null;
              return (
                <section key={group.id} aria-label={group.title}>
                  <h2 className="mb-2 px-1 text-[11px] font-semibold uppercase tracking-[0.18em] text-white/60">
                    {group.title}
                  </h2>
                  <ul className="flex flex-col gap-2">
                    {members.map((profile, at) => (
                      <li key={`${profile.id}-${at}`}>
                        <button
                          ref={profile === firstProfile ? firstRow : undefined}
                          type="button"
                          onClick={() => choose(profile)}
                          className="flex w-full items-center gap-3 rounded-2xl border border-white/5 bg-white/[0.03] px-4 py-3 text-left transition-colors hover:border-white/15 hover:bg-white/[0.06]"
                        >
                          <ProfileAvatar name={displayName(profile)} size={40} />
                          <span className="min-w-0 flex-1">
                            <span className="block truncate font-medium text-white">
                              {displayName(profile)}
                            </span>
                            <span className="block truncate text-xs text-white/60">
                              {classicSubtitle(profile)}
                            </span>
                          </span>
                          {isAdminLevel(profile) && (
                            <Lock aria-hidden size={16} className="text-white/30" />
                          )}
                        </button>
                      </li>
                    ))}
                  </ul>
                </section>
              );
            })}
          </div>
        )}
      </>
    );
  } else if (step === "pin") {
    body = (
      <>
        <Heading title={`Saludos, ${name}`} />
        {alert}
        <form onSubmit={submitPin} className="flex w-full max-w-xs flex-col items-center gap-4">
          <input
            type="password"
            inputMode="numeric"
            autoComplete="off"
            aria-label="PIN"
            autoFocus
            readOnly={busy}
            value={pin}
            onChange={(event) => setPin(digitsOnly(event.target.value))}
            className={`${FIELD} text-center text-2xl tracking-[0.5em]`}
          />
          <Keypad
            className="w-full gap-3"
            keyClassName={KEY}
            disabled={busy}
            onDigit={(digit) => setPin((now) => digitsOnly(now + digit))}
            bottomLeft={<span aria-hidden />}
            bottomRight={
              <DeleteKey
                className={KEY}
                disabled={busy}
                onClick={() => setPin((now) => now.slice(0, -1))}
              />
            }
          />
          <button type="submit" className={PRIMARY} disabled={busy || pin.length < 4}>
            {busy ? "Verificando..." : "Entrar"}
          </button>
          <BackButton onClick={toProfiles} disabled={busy} />
        </form>
      </>
    );
  } else if (step === "password") {
    body = (
      <>
        <Heading title={chosen?.name?.trim() || "Administración"} />
        {alert}
        <form onSubmit={submitPassword} className="flex w-full max-w-xs flex-col gap-4">
          <h2 className="text-center text-sm font-semibold uppercase tracking-[0.18em] text-white/60">
            Desbloquear Sistema
          </h2>
          <div className="relative">
            <input
              type={showPassword ? "text" : "password"}
              autoComplete="current-password"
              aria-label="Contraseña"
              placeholder="Ingresa tu contraseña"
              autoFocus
              readOnly={busy}
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              className={`${FIELD} pr-12`}
            />
            <button
              type="button"
              aria-label={showPassword ? "Ocultar contraseña" : "Mostrar contraseña"}
              onClick={() => setShowPassword((shown) => !shown)}
              className="absolute inset-y-0 right-0 flex w-12 items-center justify-center text-white/60 hover:text-white"
            >
              {showPassword ? <EyeOff aria-hidden size={18} /> : <Eye aria-hidden size={18} />}
            </button>
          </div>
          <button type="submit" className={PRIMARY} disabled={busy || password.length < 1}>
            {busy ? "Verificando..." : "Entrar"}
          </button>
          <p className="text-center text-xs text-white/60">Acceso de nivel administrador</p>
          <BackButton onClick={toProfiles} disabled={busy} />
        </form>
      </>
    );
  } else {
    body = (
      <>
        <Heading title={totp?.profileName ?? "Verificación de dos factores"} />
        {alert}
        <form onSubmit={submitCode} className="flex w-full max-w-xs flex-col gap-4">
          <div className="text-center text-sm text-white/60">
            <p>Ingresa el código de 6 dígitos de tu app autenticadora</p>
            <p className="text-white/60">O usa un código de respaldo (XXXX-XXXX)</p>
          </div>
          <input
            type="text"
            autoComplete="one-time-code"
            autoCapitalize="characters"
            spellCheck={false}
            aria-label="Código de verificación"
            placeholder="123 456"
            autoFocus
            readOnly={busy}
            value={code}
            onChange={(event) => setCode(codeInput(event.target.value))}
            className={`${FIELD} text-center font-mono text-xl tracking-[0.3em]`}
          />
          <label className="flex cursor-pointer items-start gap-3 text-left">
            <input
              type="checkbox"
              checked={trust}
              onChange={(event) => setTrust(event.target.checked)}
              className="mt-1 h-4 w-4 flex-none accent-white"
            />
            <span>
              <span className="block text-sm text-white/80">
                Confiar en este navegador durante 30 días
              </span>
              <span className="block text-xs text-white/60">
                No se pedirá 2FA en futuros inicios de sesión desde este dispositivo. Solo márcalo
                si es tu navegador personal.
              </span>
            </span>
          </label>
          <button type="submit" className={PRIMARY} disabled={busy || code.length < 6}>
            {busy ? "Verificando…" : "Continuar"}
          </button>
          <button type="button" className={GHOST + " justify-center"} onClick={toProfiles}>
            Cancelar
          </button>
        </form>
      </>
    );
  }

  return (
    <div className="fixed inset-0 overflow-y-auto text-white" style={{ background: "#050608" }}>
      <div className="absolute left-5 top-4 text-xs font-medium tracking-[0.2em] text-white/60">
        myvelmora
      </div>
      <main className="mx-auto flex min-h-full w-full max-w-md flex-col items-center px-6 pb-8 pt-10">
        <div className="flex flex-none items-center justify-center" aria-hidden>
          <Orb size={orbSize} state={busy ? "processing" : "idle"} />
        </div>
        <div className="flex w-full flex-1 flex-col items-center">{body}</div>
        <footer className="mt-10 text-center">
          <p className="text-[11px] font-semibold tracking-[0.3em] text-white/55">VELMORA 1 · t1</p>
          <p className="mt-1 text-xs text-white/55">La privacidad es un derecho, no una opción.</p>
        </footer>
      </main>
    </div>
  );
}

function Heading({ title, subtitle }: { title: string; subtitle?: string }) {
  return (
    <header className="mb-6 text-center">
      <h1 className="text-2xl font-semibold tracking-tight text-white">{title}</h1>
      {subtitle && <p className="mt-1 text-sm text-white/50">{subtitle}</p>}
    </header>
  );
}

function BackButton({ onClick, disabled }: { onClick(): void; disabled?: boolean }) {
  return (
    <button type="button" className={GHOST + " self-center"} onClick={onClick} disabled={disabled}>
      <ArrowLeft aria-hidden size={16} />
      Volver
    </button>
  );
}
