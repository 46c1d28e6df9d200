// "Escenas inteligentes": the box's scenes, each switched on or off and woken by the phrases
// listed under it.
import { useState } from "react";
import { useBoxQuery } from "../../shell/kit";
import type { Reply } from "../api";
import { fieldClass, quietButton } from "../classic/parts";
import { Switch } from "./Switch";
import { actionsText, readScenes, type Scene } from "./model";

const scenePath = (id: string) => `iot/scenes/${encodeURIComponent(id)}`;

export function ScenesSection({
  call,
}: {
  call(path: string, init?: { method?: string; body?: unknown }): Promise<Reply>;
}) {
  const [phrasesOf, setPhrasesOf] = useState<string | null>(null);
  const [typed, setTyped] = useState("");
  const read = useBoxQuery({
    key: ["integrations", "scenes"],
    source: call,
    read: async () => {
      const reply = await call("iot/scenes");
      return reply.ok ? readScenes(reply.body) : [];
    },
  });
  const scenes = read.data ?? null;

  // The box's word comes first: a change it refused leaves the scene as it was.
  const change = async (scene: Scene, body: Partial<Scene>) => {
    const reply = await call(scenePath(scene.id), { method: "PATCH", body });
    if (reply.ok)
      read.setData((all = []) => all.map((s) => (s.id === scene.id ? { ...s, ...body } : s)));
  };
  const addPhrase = (scene: Scene) => {
    const phrase = typed.trim();
    if (phrase === "") return;
    setTyped("");
    void change(scene, { trigger_phrases: [...scene.trigger_phrases, phrase] });
  };

  if (scenes === null) return <p className="text-sm opacity-70">Cargando escenas...</p>;
  return (
    <>
      <p className="text-sm opacity-70">
        Las escenas se activan cuando el usuario dice frases como las indicadas. Puedes agregar o
        quitar frases disparadoras.
      </p>
      <ul className="flex flex-col gap-2">
        {scenes.map((scene) => (
          <li
            key={scene.id}
            aria-label={scene.name}
            className="flex flex-col gap-2 rounded-xl border border-current/10 p-3"
          >
            <div className="flex items-center gap-3">
              <span aria-hidden="true" className="text-xl">
                {scene.icon}
              </span>
              <div className="flex-1">
                <p className="font-medium">{scene.name}</p>
                <p className="text-sm opacity-70">{actionsText(scene.actions)}</p>
              </div>
              <Switch
                label={`Activar ${scene.name}`}
                checked={scene.is_active}
                onChange={(is_active) => void change(scene, { is_active })}
              />
              <button
                type="button"
                className={quietButton}
                onClick={() => {
                  setTyped("");
                  setPhrasesOf(phrasesOf === scene.id ? null : scene.id);
                }}
              >
                {phrasesOf === scene.id ? "Cerrar" : "Frases"}
              </button>
            </div>
            {phrasesOf === scene.id && (
              <div className="flex flex-col gap-2 text-sm">
                <p className="font-medium">Frases que activan esta escena</p>
                <ul className="flex flex-wrap gap-2">
                  {scene.trigger_phrases.map((phrase, i) => (
                    <li
                      key={`${i}-${phrase}`}
                      className="flex items-center gap-1 rounded-full bg-accent-light px-3 py-1 text-accent-light-fg"
                    >
                      {phrase}
                      <button
                        type="button"
                        aria-label={`Quitar «${phrase}»`}
                        onClick={() =>
                          void change(scene, {
                            trigger_phrases: scene.trigger_phrases.filter((_, j) => j !== i),
                          })
                        }
                      >
                        ✕
                      </button>
                    </li>
                  ))}
                </ul>
                <div className="flex gap-2">
                  <input
                    aria-label="Nueva frase"
                    className={`${fieldClass} flex-1`}
                    placeholder="Ej: ya llegué a casa..."
                    value={typed}
                    onChange={(e) => setTyped(e.target.value)}
                    onKeyDown={(e) => {
                      if (e.key === "Enter") addPhrase(scene);
                    }}
                  />
                  <button
                    type="button"
                    aria-label="Agregar frase"
                    className={quietButton}
                    onClick={() => addPhrase(scene)}
                  >
                    +
                  </button>
                </div>
              </div>
            )}
          </li>
        ))}
      </ul>
    </>
  );
}
