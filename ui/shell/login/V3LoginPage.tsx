import { ArrowLeft } from "lucide-react";
import { useEffect, useReducer, useRef, useState, type RefObject } from "react";
import { CanvasOrb } from "../orbs";
import { loginErrorText } from "./errors";
import { errorMessage, secondFactorExpired, secondFactorOf } from "./inputs";
import { v3LayoutPoint } from "./layout";
import { profileList, type LoginProfile } from "./roles";
import type { SignInCallbacks } from "./types";
import { useTimers } from "./useTimers";
import { initialV3Login, v3BackAction, v3LoginReducer, secondFactorReady } from "./v3Login";
import { PassStep, PinStep, TwoFactorStep, WhoStep } from "./V3LoginSteps";

export interface V3LoginPageProps extends SignInCallbacks {
  profiles: readonly LoginProfile[];
  /** The space's owner, for "Espacio de …"; empty when unknown. */
  espacio: string;
  /** The assistant's name, for "Volver con …". */
  agente: string;
  /** Back to the kiosk page; without it the page offers no way back there. */
  onVolver?: () => void;
}

const SHAKE_MS = 460;
const CLEAR_AFTER_MS = 900;
const FOCUS_AFTER_MS = 450;
const SHAKE: Keyframe[] = [0, -10, 10, -7, 7, -3, 0].map((x) => ({
  transform: `translateX(${x}px)`,
}));

/** The size of an element, kept up to date as it changes. */
function useSize(element: RefObject<HTMLElement | null>) {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useEffect(() => {
    const node = element.current;
    if (!node) return;
    const measure = () => setSize({ width: node.clientWidth, height: node.clientHeight });
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(node);
    window.addEventListener("resize", measure);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", measure);
    };
  }, [element]);
  return size;
}

/** The v3 design's login page: who is signing in, then a PIN or a password, then the code. */
export function V3LoginPage({
  profiles,
  espacio,
  agente,
  onLoginAdmin,
  onLoginPin,
  onVerify2FA,
  onVolver,
}: V3LoginPageProps) {
  const list = profileList(profiles);
  const [state, dispatch] = useReducer(v3LoginReducer, list, initialV3Login);
  const { later, clearAll } = useTimers();
  const root = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const shaker = useRef<HTMLDivElement>(null);
  const running = useRef(false);
  const { width, height } = useSize(root);

  // A list that arrives, or shrinks, to one profile opens that profile's step.
  const only = list.length === 1 ? list[0] : null;
  const onlyKey = only ? `${only.id}\u0000${only.name ?? ""}` : null;
  const latestOnly = useRef(only);
  latestOnly.current = only;
  useEffect(() => {
    if (latestOnly.current && onlyKey !== null) {
      dispatch({ type: "choose", profile: latestOnly.current });
    }
  }, [onlyKey]);

  // Every step change drops what was pending for the old step and focuses the new one's field.
  useEffect(() => {
    clearAll();
    later(() => field.current?.focus(), FOCUS_AFTER_MS);
  }, [state.step, state.useBackup, later, clearAll]);

  const back = v3BackAction(state.step, list.length === 1, onVolver !== undefined);
  const goBack = () => {
    if (back === "volver") onVolver?.();
    else if (back === "who") dispatch({ type: "who" });
  };
  const latestBack = useRef(goBack);
  latestBack.current = goBack;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !event.defaultPrevented) latestBack.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  const fail = (failure: unknown, secondStep: boolean) => {
    const expired = secondStep && secondFactorExpired(errorMessage(failure));
    dispatch({ type: "failed", message: loginErrorText(failure), backToFirstStep: expired });
    shaker.current?.animate?.(SHAKE, { duration: SHAKE_MS, easing: "ease-out" });
    if (!expired) later(() => dispatch({ type: "clearSecrets" }), CLEAR_AFTER_MS);
  };

  const attempt = async (call: () => Promise<unknown>, secondStep: boolean) => {
    if (running.current) return;
    running.current = true;
    dispatch({ type: "start" });
    try {
      const reply = await call();
      const second = secondStep ? null : secondFactorOf(reply);
      if (second && !second.token) throw new Error("");
      if (second) dispatch({ type: "secondFactor", token: second.token });
      else dispatch({ type: "signedIn" });
    } catch (failure) {
      fail(failure, secondStep);
    } finally {
      running.current = false;
    }
  };

  const submitPin = () => {
    const profile = state.chosen;
    if (!profile || state.busy || state.pin.length < 4) return;
    const pin = state.pin;
    void attempt(() => onLoginPin(profile.id, pin), false);
  };
  const submitPassword = () => {
    if (state.busy || !state.password) return;
    const password = state.password;
    void attempt(() => onLoginAdmin(password), false);
  };
  const submitCode = () => {
    if (!state.totpToken || !secondFactorReady(state)) return;
    const token = state.totpToken;
    const code = state.useBackup ? state.backup.trim() : state.digits;
    const trust = state.trust;
    void attempt(() => onVerify2FA(token, code, trust), true);
  };

  const layout = v3LayoutPoint(height, width);
  const stepProps = { state, dispatch, field, shaker };
  return (
    <div ref={root} className="absolute inset-0 overflow-y-auto">
      <div
        aria-hidden
        className="pointer-events-none absolute"
        style={{
          left: layout.orbX - layout.orbSize / 2,
          top: layout.orbY - layout.orbSize / 2,
          width: layout.orbSize,
          height: layout.orbSize,
        }}
      >
        <CanvasOrb mode={state.busy ? "busy" : ""} />
      </div>
      {back && (
        <button
          type="button"
          onClick={goBack}
          className="absolute left-4 top-4 inline-flex items-center gap-1.5 rounded-full px-3 py-1.5 text-sm text-[color:var(--tx2)] transition-colors hover:bg-[rgba(var(--velo),0.08)]"
        >
          <ArrowLeft aria-hidden size={16} />
          {back === "volver" ? `Volver con ${agente}` : "Elegir otro perfil"}
        </button>
      )}
      <main
        className="mx-auto flex w-full max-w-[640px] flex-col items-center px-6 pb-10"
        style={{ paddingTop: layout.orbY + layout.orbSize / 2 + 28 * layout.scale }}
      >
        {state.step === "who" && (
          <WhoStep
            profiles={list}
            espacio={espacio}
            onChoose={(profile) => dispatch({ type: "choose", profile })}
          />
        )}
        {state.step === "pin" && <PinStep {...stepProps} onSubmit={submitPin} />}
        {state.step === "pass" && <PassStep {...stepProps} onSubmit={submitPassword} />}
        {state.step === "2fa" && (
          <TwoFactorStep
            {...stepProps}
            onSubmit={submitCode}
            onCancel={() => dispatch({ type: "cancelSecondFactor" })}
          />
        )}
      </main>
    </div>
  );
}
