// The first run: a dark screen, a point of light, the orb's birth and its greeting, one spoken
// question at a time, a certificate and the swipe that registers the box.
import { Orb } from "../../shell/orbs";
import { AwakenSwipe } from "./AwakenSwipe";
import { SLIDE_MS } from "./narration";
import { RitualFooter } from "./RitualFooter";
import { Captions } from "./Captions";
import { Consecration, HardwareBar, Prologue, RitualError } from "./RitualViews";
import { isPluggedStep, type RitualSteps } from "./seam";
import { StepForm } from "./StepForms";
import { agentNameOrDefault, finalLine, glowOpacity, USE_CASE_LABELS } from "./steps";
import { useFirstRun } from "./useFirstRun";

export interface FirstRunRitualProps {
  /** The box's onboarding use-case mode: "all", or the one use case it allows. */
  useCaseMode: string;
  /** Registers the box with the ritual's body; throws the error text on a failure. */
  onComplete(body: Record<string, unknown>): Promise<unknown>;
  /** The learning and smart-home steps, where they are built. */
  steps?: RitualSteps;
}

const ORB_SIZE = 220;

export function FirstRunRitual({
  useCaseMode,
  onComplete,
  steps: plugged = {},
}: FirstRunRitualProps) {
  const run = useFirstRun(useCaseMode, onComplete, plugged);
  const { state, reduced, voice, list, index, glimpse, website, back, advance, patch } = run;
  const { phase, step, values, formShown, leaving, caption } = state;

  const accent = run.theme.preview[1] ?? "#7dd3fc";
  const risen = ["COVENANT", "CONSECRATING", "SUBMITTING", "ERROR"].includes(phase);
  const showOrb = !["PROLOGUE", "EXPANDING"].includes(phase);
  const footer = risen;
  const captionsOn = reduced || voice.lastStatus === "fallback";
  const speakingCaption =
    captionsOn &&
    caption &&
    (phase === "NARRATING" ||
      (phase === "CONSECRATING" && !formShown) ||
      (phase === "COVENANT" && !formShown));
  const PluggedStep = isPluggedStep(step) ? plugged[step] : undefined;
  const formValues = { ...values, themeId: values.themeId || run.themeId };

  return (
    <div
      role="main"
      aria-label="Primer arranque"
      data-phase={phase}
      data-step={phase === "COVENANT" ? step : undefined}
      onClick={run.onScreenTap}
      className="fixed inset-0 overflow-hidden text-white"
      style={{ background: "#050608" }}
    >
      {/* A gradient that reaches nothing at its own edge rather than a blurred disc: without a
          compositor the web view cuts a blurred layer to its box, a hard square around the orb. */}
      <div
        aria-hidden
        className="pointer-events-none absolute left-1/2 top-1/2 h-[780px] w-[780px] -translate-x-1/2 -translate-y-1/2 rounded-full"
        style={{
          background: `radial-gradient(circle closest-side, ${accent} 0%, ${accent} 32%, color-mix(in srgb, ${accent} 80%, transparent) 48%, color-mix(in srgb, ${accent} 45%, transparent) 66%, color-mix(in srgb, ${accent} 14%, transparent) 84%, transparent 100%)`,
          opacity: glowOpacity(phase, index, list.length, reduced),
          transition: reduced ? undefined : "opacity 600ms ease",
        }}
      />
      <div className="absolute left-5 top-4 z-10">
        {phase === "COVENANT" && formShown && index > 0 ? (
          <button
            type="button"
            onClick={(event) => {
              event.stopPropagation();
              back(list[index - 1]);
            }}
            className="text-sm text-white/70 hover:text-white"
          >
            ← Atrás
          </button>
        ) : (
          <span className="text-sm font-semibold tracking-wide text-white/60">myvelmora</span>
        )}
      </div>
      {phase === "COVENANT" ? (
        <nav
          aria-label="Progreso"
          className="absolute right-5 top-5 z-10 flex gap-1.5"
          onClick={(e) => e.stopPropagation()}
        >
          {list.map((id, at) => (
            <button
              key={id}
              type="button"
              aria-label={`Volver al paso ${at + 1}`}
              aria-current={at === index ? "step" : undefined}
              disabled={at >= index}
              onClick={() => back(id)}
              className="h-2 w-2 rounded-full"
              style={{ background: at <= index ? "white" : "rgba(255,255,255,0.25)" }}
            />
          ))}
        </nav>
      ) : null}

      {phase === "PROLOGUE" || phase === "EXPANDING" ? (
        <Prologue expanding={phase === "EXPANDING"} hint={state.hint} reduced={reduced} />
      ) : null}

      {showOrb ? (
        <div
          className="absolute left-1/2 top-1/2"
          style={{
            transform: risen
              ? "translate(-50%, calc(-50% - 30vh)) scale(0.78)"
              : "translate(-50%, -50%)",
            transition: reduced ? undefined : "transform 680ms cubic-bezier(0.33, 1, 0.68, 1)",
          }}
        >
          <div
            ref={run.orbBox}
            key={run.pulse}
            className={run.pulse > 0 && !reduced ? "animate-[pulse_0.6s_ease-out_1]" : undefined}
          >
            <Orb
              size={ORB_SIZE}
              state={state.orb}
              getAmplitude={voice.getAmplitude}
              onBornComplete={run.onBorn}
              reduceMotion={reduced}
            />
          </div>
        </div>
      ) : null}

      {speakingCaption ? (
        <div className="absolute inset-x-0 bottom-28 flex justify-center px-6">
          <Captions text={caption} />
        </div>
      ) : null}

      {phase === "COVENANT" && formShown ? (
        <section
          aria-label={`Paso ${step}`}
          onClick={(event) => event.stopPropagation()}
          className="absolute inset-x-0 bottom-16 top-[38vh] mx-auto flex w-full max-w-md flex-col overflow-y-auto rounded-2xl bg-[#050608]/60 px-6 py-4"
          style={{
            opacity: leaving ? 0 : 1,
            transform:
              leaving && !reduced ? `translateX(${leaving === "forward" ? -40 : 40}px)` : undefined,
            transition: reduced
              ? undefined
              : `opacity ${SLIDE_MS}ms ease, transform ${SLIDE_MS}ms ease`,
          }}
        >
          {PluggedStep ? (
            <PluggedStep
              useCase={values.useCase}
              preauthId={values.preauthId}
              setPreauthId={(preauthId) => patch({ preauthId })}
              speak={(text) => voice.speak(text)}
              prefetch={(text) => voice.prefetch(text)}
              setOrbState={run.setOrbState}
              accent={accent}
              setGlimpse={run.setGlimpse}
              setWebsiteProfile={run.setWebsiteProfile}
              setWebsiteReading={run.setWebsiteReading}
              setCurate={run.setCurate}
              onDone={() => advance()}
              onSkip={() => advance()}
            />
          ) : step === "HARDWARE" ? (
            <HardwareBar progress={state.progress} websiteReading={run.websiteReading} />
          ) : (
            <StepForm
              step={step}
              values={formValues}
              patch={patch}
              next={(ack) => advance(ack)}
              chooseUseCase={run.chooseUseCase}
              setTheme={run.chooseTheme}
              sound={run.sound}
              speakSample={(text, voiceId) => {
                voice.stopAll();
                return voice.speak(text, voiceId);
              }}
              website={website}
              accent={accent}
              onPasswordValid={run.bumpPulse}
            />
          )}
        </section>
      ) : null}

      {(phase === "CONSECRATING" || phase === "SUBMITTING") && formShown ? (
        <Consecration
          title={finalLine({
            useCase: values.useCase,
            ownerName: values.ownerName,
            bizName: values.bizName,
            glimpse,
            website,
          })}
          signature={`${agentNameOrDefault(values.agentName)} · ${USE_CASE_LABELS[values.useCase]}`}
          certificate={run.certificate}
          facts={run.facts}
          setFacts={run.setFacts}
          items={run.items}
          setItems={run.setItems}
          about={website?.about ?? ""}
        >
          <AwakenSwipe
            key={state.swipeKey}
            busy={phase === "SUBMITTING"}
            accent={accent}
            onConfirm={() => void run.submit()}
          />
        </Consecration>
      ) : null}

      {phase === "ERROR" ? <RitualError text={state.errorText} onRetry={run.retry} /> : null}

      {footer ? (
        <div onClick={(event) => event.stopPropagation()}>
          <RitualFooter soundsOn={run.sfx} onToggleSounds={run.toggleSounds} />
        </div>
      ) : null}
    </div>
  );
}
