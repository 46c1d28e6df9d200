// "Conocimiento del sitio web": the box reads the business's site and offers what it found there
// as new services, each of which the owner keeps or drops.
import { Notice, primaryButton, quietButton } from "../classic/parts";
import type { SiteSync } from "./siteSync";
import type { Confirm } from "../../shell/asks";

export interface SiteKnowledgeProps {
  /** Held by the page, so a reload of the configuration keeps a reading and its note. */
  sync: SiteSync;
  /** The site field as typed, and the site the box keeps. */
  typed: string;
  saved: string;
  confirm: Confirm;
}

export function SiteKnowledge({ sync, ...props }: SiteKnowledgeProps) {
  const v = sync.current;
  const hasSite = props.saved.trim() !== "";

  return (
    <div className="flex flex-col gap-2 rounded-xl bg-black/5 p-4">
      <p className="font-medium">Conocimiento del sitio web</p>
      <p className="text-sm opacity-70">
        Leo tu sitio y aprendo tu menú, productos y servicios para responder con ellos. Vuelve a
        sincronizar cuando cambie tu sitio.
      </p>
      <div className="flex gap-2">
        <button
          type="button"
          className={primaryButton}
          disabled={props.typed.trim() === "" || v.reading}
          onClick={() => void sync.resync(props.typed)}
        >
          {hasSite ? "Re-sincronizar" : "Aprender de mi sitio"}
        </button>
        {hasSite && (
          <button
            type="button"
            className={quietButton}
            onClick={() => {
              const text = "¿Quitar el sitio y borrar todo lo que aprendí de él?";
              void (async () => {
                if (await props.confirm(text, "Quitar")) await sync.remove();
              })();
            }}
          >
            Quitar
          </button>
        )}
      </div>
      {v.note && <Notice tone={v.note.tone} text={v.note.text} />}
      {v.items.length > 0 && (
        <div className="flex flex-col gap-2 text-sm">
          <p>
            Encontré {v.items.length} producto(s) nuevo(s) en tu sitio. Toca la ✕ para descartar los
            que no quieras:
          </p>
          <ul className="flex flex-col gap-1">
            {v.items.map((item, i) => (
              <li key={`${i}-${item.name}`} className="flex items-center gap-2">
                <span className="flex-1">
                  {item.name}
                  {item.price && <span className="opacity-70"> · {item.price}</span>}
                </span>
                <button
                  type="button"
                  aria-label="Descartar"
                  className={quietButton}
                  onClick={() => sync.discard(i)}
                >
                  ✕
                </button>
              </li>
            ))}
          </ul>
          <div className="flex gap-2">
            <button
              type="button"
              className={primaryButton}
              disabled={v.applying}
              onClick={() => void sync.apply()}
            >
              Agregar {v.items.length} a mis servicios
            </button>
            <button type="button" className={quietButton} onClick={() => sync.discardAll()}>
              Descartar todo
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
