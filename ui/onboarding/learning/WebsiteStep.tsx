// The ritual's BIZ_WEBSITE step: the box reads the business's site while the user may go on. The
// reading belongs to the ritual, not to the step, so the step only shows it and moves on.
import { useState, useSyncExternalStore } from "react";
import { readableInk } from "../../shell/theme";
import type { WebsiteLearning } from "./learning";

export interface WebsiteStepProps {
  /** The ritual's reading, kept beyond the step so its later steps can wait for it. */
  learning: WebsiteLearning;
  accent: string;
  /** "Continuar", while the site is read or once it was. */
  onDone(): void;
  /** "Ahora no": the reading is dropped first. */
  onSkip(): void;
}

const button = "rounded-full px-5 py-2 font-semibold disabled:opacity-50";

export function WebsiteStep({ learning: site, accent, onDone, onSkip }: WebsiteStepProps) {
  const state = useSyncExternalStore(site.subscribe, site.getState);
  const [input, setInput] = useState("");
  const primary = { background: accent, color: readableInk(accent) };
  const skip = () => {
    site.skip();
    onSkip();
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
          <button type="button" className={button} style={primary} onClick={onDone}>
            Continuar
          </button>
        </>
      )}
      {state.phase === "ready" && (
        <>
          <p>Listo. Aprendí de tu sitio — al final lo revisas.</p>
          <button type="button" className={button} style={primary} onClick={onDone}>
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
