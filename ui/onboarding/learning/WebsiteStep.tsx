// The ritual's BIZ_WEBSITE step: the box reads the business's site while the user may go on.
import { useEffect, useState, useSyncExternalStore } from "react";
import { WebsiteLearning, type LearningHooks, type WebsiteProfile } from "./learning";

export interface WebsiteStepProps extends LearningHooks {
  accent: string;
  /**
   * The ritual's reading, kept beyond the step so its later steps can wait for it; without one the
   * step keeps its own, which stops when the step is left.
   */
  learning?: WebsiteLearning;
  /** The profile once the box read it (it fills BIZ_LOCATION, the closing line and the review). */
  onProfile?(profile: WebsiteProfile): void;
  onNext(): void;
}

const button = "rounded-full px-5 py-2 font-semibold disabled:opacity-50";

export function WebsiteStep({ accent, learning, onProfile, onNext, ...hooks }: WebsiteStepProps) {
  const [own] = useState(() => (learning ? null : new WebsiteLearning(hooks)));
  const site = (learning ?? own) as WebsiteLearning;
  useEffect(() => () => own?.dispose(), [own]);
  const state = useSyncExternalStore(site.subscribe, site.getState);
  const [input, setInput] = useState("");
  useEffect(() => {
    if (state.phase === "ready" && state.profile) onProfile?.(state.profile);
    // Once per arrival at ready.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the callback is the ritual's
  }, [state.phase]);
  const primary = { background: accent, color: "#fff" };
  const skip = () => {
    site.skip();
    onNext();
  };

  return (
    <section aria-label="Tu sitio web" className="flex flex-col items-center gap-4 text-center">
      {state.phase === "intro" && (
        <form
          className="flex w-full max-w-md flex-col items-center gap-3"
          onSubmit={(e) => {
            e.preventDefault();
            if (input.trim() !== "") void site.learn(input);
          }}
        >
          <input
            aria-label="Sitio web"
            className="w-full rounded border px-3 py-2 text-zinc-900"
            placeholder="tunegocio.com"
            value={input}
            onChange={(e) => setInput(e.target.value)}
          />
          <div className="flex gap-3">
            <button type="submit" className={button} style={primary} disabled={input.trim() === ""}>
              Aprender de mi sitio
            </button>
            <button type="button" className={button} onClick={skip}>
              Ahora no
            </button>
          </div>
        </form>
      )}
      {state.phase === "learning" && (
        <>
          <p>
            Estoy leyendo tu sitio en segundo plano. Sigue — al final te muestro lo que aprendí.
          </p>
          <button type="button" className={button} style={primary} onClick={onNext}>
            Continuar
          </button>
        </>
      )}
      {state.phase === "ready" && (
        <>
          <p>Listo. Aprendí de tu sitio — al final lo revisas.</p>
          <button type="button" className={button} style={primary} onClick={onNext}>
            Continuar
          </button>
        </>
      )}
      {state.phase === "error" && (
        <>
          <p role="alert">No pude leer ese sitio. Revisa el enlace o continúa sin él.</p>
          <div className="flex gap-3">
            <button type="button" className={button} style={primary} onClick={() => site.retry()}>
              Reintentar
            </button>
            <button type="button" className={button} onClick={skip}>
              Ahora no
            </button>
          </div>
        </>
      )}
    </section>
  );
}
