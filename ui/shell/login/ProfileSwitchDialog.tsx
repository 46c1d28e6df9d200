import { ArrowLeft, Eye, EyeOff, Lock, X } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import type { SwitchTarget, UseAuth } from "../client";
import { BodyPortal } from "../dialogs";
import { useModalFocus } from "../focus";
import { errorMessage, secondFactorOf } from "./inputs";
import { ProfileAvatar } from "./ProfileAvatar";
import { displayName, roleLabel } from "./roles";
import { SwitchPinPad } from "./SwitchPinPad";
import { useTimers } from "./useTimers";

export interface ProfileSwitchDialogProps {
  isOpen: boolean;
  onClose(): void;
  auth: Pick<UseAuth, "profile" | "getSwitchRules" | "switchProfile">;
}

const FADE_MS = 320;
const ROW_STEP_MS = 45;
const FOCUS_AFTER_MS = 80;

/** A switch the box answers with a second factor opens no session; the dialog says where to go. */
export const SWITCH_NEEDS_2FA_TEXT =
  "Este perfil pide verificación en dos pasos: entra desde la pantalla de inicio.";

export function availableText(count: number): string {
  if (count === 0) return "Solo hay un perfil activo";
  return count === 1 ? "1 perfil disponible" : `${count} perfiles disponibles`;
}

const needsPin = (target: SwitchTarget) => target.auth_required === "pin";

/** The classic design's dialog for moving the session to another profile of this box. */
export function ProfileSwitchDialog({ isOpen, onClose, auth }: ProfileSwitchDialogProps) {
  const [mounted, setMounted] = useState(isOpen);
  const [shown, setShown] = useState(false);
  const [rules, setRules] = useState<SwitchTarget[] | null>(null);
  const [target, setTarget] = useState<SwitchTarget | null>(null);
  const [secret, setSecret] = useState("");
  const [showPassword, setShowPassword] = useState(false);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const field = useRef<HTMLInputElement>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const { later, clearAll } = useTimers();
  const latestAuth = useRef(auth);
  latestAuth.current = auth;

  useEffect(() => {
    clearAll();
    if (!isOpen) {
      setShown(false);
      later(() => {
        setMounted(false);
        setRules(null);
        setTarget(null);
        setSecret("");
        setError("");
      }, FADE_MS);
      return undefined;
    }
    let live = true;
    setMounted(true);
    setRules(null);
    later(() => setShown(true), 16);
    latestAuth.current
      .getSwitchRules()
      .then((list) => live && setRules(Array.isArray(list) ? list : []))
      .catch(() => live && setRules([]));
    return () => {
      live = false;
    };
  }, [isOpen, later, clearAll]);

  // While it fades out it is no longer modal: the focus is already back where it was.
  useModalFocus(dialog, { open: mounted && isOpen, onClose });

  // The list arrives after the dialog took the focus; its first profile is where to go on from.
  const loaded = rules !== null;
  useEffect(() => {
    const box = dialog.current;
    if (!loaded || !box || document.activeElement !== box) return;
    box.querySelector<HTMLElement>("[data-switch-target]:not([disabled])")?.focus();
  }, [loaded]);

  if (!mounted) return null;

  const current = auth.profile;
  const others = (rules ?? []).filter((rule) => rule.profile_id !== current?.id);

  const run = async (chosen: SwitchTarget, secretValue: string) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError("");
    const method = chosen.auth_required;
    try {
      const reply = await auth.switchProfile(chosen.profile_id, method, secretValue);
      if (secondFactorOf(reply)) setError(SWITCH_NEEDS_2FA_TEXT);
      else onClose();
    } catch (failure) {
      const fallback = method === "none" ? "Error al cambiar perfil" : "Credencial incorrecta";
      setError(errorMessage(failure) || fallback);
    } finally {
      setSecret("");
      running.current = false;
      setBusy(false);
    }
  };

  const choose = (chosen: SwitchTarget) => {
    if (busy) return;
    setError("");
    if (chosen.auth_required === "none") {
      void run(chosen, "");
      return;
    }
    setSecret("");
    setShowPassword(false);
    setTarget(chosen);
    later(() => field.current?.focus(), FOCUS_AFTER_MS);
  };
  const toList = () => {
    setTarget(null);
    setSecret("");
    setError("");
  };
  const submitPassword = (event: FormEvent) => {
    event.preventDefault();
    if (target && secret) void run(target, secret);
  };
  const alert = error ? (
    <p
      role="alert"
      className="rounded-xl bg-[var(--vel-modal-danger-soft)] px-3 py-2 text-sm text-[color:var(--vel-modal-danger)]"
    >
      {error}
    </p>
  ) : null;

  return (
    <BodyPortal>
      <div
        className="vel-modal-backdrop"
        style={{ opacity: shown ? 1 : 0, transition: `opacity ${FADE_MS}ms ease` }}
        onMouseDown={(event) => {
          if (event.target === event.currentTarget) onClose();
        }}
      >
        <div
          ref={dialog}
          role="dialog"
          aria-modal="true"
          aria-labelledby="profile-switch-title"
          tabIndex={-1}
          className="vel-modal vel-modal-sm"
        >
          {target ? (
            <div className="flex flex-col gap-4 p-5">
              <div className="flex items-center gap-2">
                <button
                  type="button"
                  aria-label="Volver"
                  onClick={toList}
                  className="vel-modal-close"
                  disabled={busy}
                >
                  <ArrowLeft aria-hidden size={18} />
                </button>
                <div className="min-w-0">
                  <h2 id="profile-switch-title" className="vel-modal-title">
                    {needsPin(target) ? "Ingresa tu PIN" : "Verificar identidad"}
                  </h2>
                  <p className="vel-modal-subtitle">Para acceder a {displayName(target)}</p>
                </div>
              </div>
              {alert}
              {needsPin(target) ? (
                <SwitchPinPad
                  pin={secret}
                  onPinChange={setSecret}
                  onComplete={(pin) => void run(target, pin)}
                  disabled={busy}
                  inputRef={field}
                />
              ) : (
                <form onSubmit={submitPassword} className="flex flex-col gap-3">
                  <div className="relative">
                    <input
                      ref={field}
                      type={showPassword ? "text" : "password"}
                      autoComplete="current-password"
                      aria-label="Contraseña"
                      placeholder="Contraseña"
                      readOnly={busy}
                      value={secret}
                      onChange={(event) => setSecret(event.target.value)}
                      className="w-full rounded-xl border border-[color:var(--vel-border-strong)] bg-[var(--vel-surface-2)] px-3.5 py-2.5 pr-11 text-[color:var(--vel-text-primary)] outline-none focus:border-[color:var(--accent)]"
                    />
                    <button
                      type="button"
                      aria-label={showPassword ? "Ocultar contraseña" : "Mostrar contraseña"}
                      onClick={() => setShowPassword((now) => !now)}
                      className="absolute inset-y-0 right-0 flex w-10 items-center justify-center text-[color:var(--vel-text-tertiary)]"
                    >
                      {showPassword ? (
                        <EyeOff aria-hidden size={17} />
                      ) : (
                        <Eye aria-hidden size={17} />
                      )}
                    </button>
                  </div>
                  <button
                    type="submit"
                    className="vel-modal-btn vel-modal-btn-primary w-full"
                    disabled={busy || !secret}
                  >
                    {busy ? "Verificando…" : "Continuar"}
                  </button>
                </form>
              )}
            </div>
          ) : (
            <div className="flex flex-col gap-4 p-5">
              <div className="flex items-start gap-2">
                <div className="min-w-0 flex-1">
                  <h2 id="profile-switch-title" className="vel-modal-title">
                    Cambiar perfil
                  </h2>
                  <p className="vel-modal-subtitle">
                    {rules === null ? "\u00a0" : availableText(others.length)}
                  </p>
                </div>
                <button
                  type="button"
                  aria-label="Cerrar"
                  onClick={onClose}
                  className="vel-modal-close"
                >
                  <X aria-hidden size={18} />
                </button>
              </div>
              <section aria-label="Perfil activo">
                <h3 className="mb-1.5 text-[11px] font-semibold uppercase tracking-[0.14em] text-[color:var(--vel-text-secondary)]">
                  Perfil activo
                </h3>
                <div className="flex items-center gap-3 rounded-xl bg-[var(--vel-surface-2)] px-3 py-2.5">
                  <ProfileAvatar name={displayName(current)} size={36} />
                  <div className="min-w-0">
                    <div className="truncate font-medium">{displayName(current)}</div>
                    <div className="text-xs text-[color:var(--vel-text-secondary)]">
                      {roleLabel(current ?? {})}
                    </div>
                  </div>
                </div>
              </section>
              {alert}
              <section aria-label="Otros perfiles">
                <h3 className="mb-1.5 text-[11px] font-semibold uppercase tracking-[0.14em] text-[color:var(--vel-text-secondary)]">
                  Otros perfiles
                </h3>
                {rules === null ? (
                  <div className="flex flex-col gap-2" aria-busy="true">
                    {[0, 1].map((at) => (
                      <div
                        key={at}
                        data-testid="switch-placeholder"
                        className="h-[52px] animate-pulse rounded-xl bg-[var(--vel-surface-2)]"
                      />
                    ))}
                  </div>
                ) : others.length === 0 ? (
                  <p className="py-2 text-sm text-[color:var(--vel-text-secondary)]">
                    No hay otros perfiles disponibles
                  </p>
                ) : (
                  <ul className="flex flex-col gap-1.5">
                    {others.map((rule, at) => (
                      <TargetRow
                        key={`${rule.profile_id}-${at}`}
                        target={rule}
                        delayMs={at * ROW_STEP_MS}
                        disabled={busy}
                        onChoose={() => choose(rule)}
                      />
                    ))}
                  </ul>
                )}
              </section>
              <p className="flex items-center justify-center gap-1.5 text-xs text-[color:var(--vel-text-secondary)]">
                <Lock aria-hidden size={12} />
                Sesión cifrada · 100% local
              </p>
            </div>
          )}
        </div>
      </div>
    </BodyPortal>
  );
}

function TargetRow({
  target,
  delayMs,
  disabled,
  onChoose,
}: {
  target: SwitchTarget;
  delayMs: number;
  disabled: boolean;
  onChoose(): void;
}) {
  const [entered, setEntered] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setEntered(true), 16);
    return () => clearTimeout(timer);
  }, []);
  const need =
    target.auth_required === "none"
      ? ""
      : needsPin(target)
        ? "Requiere PIN"
        : "Requiere contraseña";
  return (
    <li
      style={{
        opacity: entered ? 1 : 0,
        transform: entered ? "none" : "translateY(6px)",
        transition: `opacity 240ms ease ${delayMs}ms, transform 240ms ease ${delayMs}ms`,
      }}
    >
      <button
        type="button"
        data-switch-target
        onClick={onChoose}
        disabled={disabled}
        className="flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left transition-colors hover:bg-[var(--vel-surface-2)] disabled:opacity-60"
      >
        <ProfileAvatar name={displayName(target)} size={36} />
        <span className="min-w-0 flex-1">
          <span className="block truncate font-medium">{displayName(target)}</span>
          <span className="block truncate text-xs text-[color:var(--vel-text-secondary)]">
            {roleLabel(target)}
            {need && ` · ${need}`}
          </span>
        </span>
      </button>
    </li>
  );
}
