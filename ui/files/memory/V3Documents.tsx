// The v3 documents tab: the base read in pages, grouped into documents, files dropped or picked,
// a pasted text, and the question that shows which fragments the assistant would use.
import { useCallback, useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { useBusyAction, VirtualList } from "../../shell/kit";
import {
  V3Button,
  V3Card,
  V3ErrorRow,
  V3Loading,
  V3Row,
  V3RequestError,
  type V3Toasts,
} from "../../shell/v3kit";
import {
  closeness,
  inBatches,
  markedText,
  readAllChunks,
  v3DocumentName,
  v3Documents,
  type DocumentChunk,
  type RagHit,
  type V3Document,
} from "./documents";
import { v3Memory } from "./memoryApi";
import { ageText } from "./rules";

const READABLE = /\.(pdf|docx|txt|md)$/i;
const fragments = (n: number) => `${n} ${n === 1 ? "fragmento" : "fragmentos"}`;
const FORBIDDEN =
  "Tu perfil no tiene permiso para la base de documentos. Lo da el administrador de la caja.";

export function V3Documents({ avisa }: { avisa: V3Toasts["avisa"] }) {
  const [chunks, setChunks] = useState<DocumentChunk[] | null>(null);
  const [error, setError] = useState<"forbidden" | "failed" | null>(null);
  const reload = useCallback(async () => {
    try {
      setChunks(await readAllChunks((offset, limit) => v3Memory.documents(offset, limit)));
      setError(null);
    } catch (e) {
      setError(e instanceof V3RequestError && e.status === 403 ? "forbidden" : "failed");
    }
  }, []);
  useEffect(() => {
    void reload();
  }, [reload]);
  const documents = useMemo(() => (chunks ? v3Documents(chunks) : []), [chunks]);

  const remove = async (doc: V3Document) => {
    const failed = await inBatches(doc.chunks, 8, (c) => v3Memory.removeChunk(c.id));
    if (failed > 0) avisa(`No pude quitar todo «${doc.name}»`, { cls: "mal" });
    else avisa(`Quité «${doc.name}» y sus ${fragments(doc.chunks.length)}`, { cls: "ok" });
    await reload();
  };

  const send = async (files: File[]) => {
    // One after another: the box parses each file before the next arrives.
    for (const file of files) {
      if (!READABLE.test(file.name)) {
        avisa(`«${file.name}» no lo sé leer: solo PDF, DOCX, TXT o MD`, { cls: "mal" });
        continue;
      }
      try {
        const n = await v3Memory.ingestFile(file);
        avisa(`Leí «${file.name}»: ${fragments(n)}`, { cls: "ok" });
      } catch {
        avisa(`No pude leer «${file.name}»`, { cls: "mal" });
      }
    }
    await reload();
  };

  if (error === "forbidden")
    return (
      <V3Card h="Documentos">
        <V3Row t={FORBIDDEN} />
      </V3Card>
    );
  if (error === "failed" && !chunks) {
    return (
      <V3Card h="Documentos">
        <V3ErrorRow
          t="No pude leer tus documentos; siguen en tu caja."
          onReintentar={() => void reload()}
        />
      </V3Card>
    );
  }
  return (
    <>
      <DropZone onFiles={(files) => void send(files)} />
      <PasteText avisa={avisa} onDone={reload} />
      <V3Card h="Tus documentos" hint={chunks ? `${documents.length}` : undefined}>
        {!chunks ? (
          <V3Loading />
        ) : (
          <VirtualList
            as="div"
            role="list"
            items={documents}
            itemKey={(doc) => doc.name}
            estimateSize={49}
          >
            {(doc, place) => (
              <div key={place.key} {...place.props} role="listitem">
                <DocumentRow doc={doc} onRemove={() => remove(doc)} />
              </div>
            )}
          </VirtualList>
        )}
      </V3Card>
      <Ask avisa={avisa} onRemoved={reload} />
    </>
  );
}

function DocumentRow({ doc, onRemove }: { doc: V3Document; onRemove(): Promise<void> }) {
  const [asking, setAsking] = useState(false);
  const removing = useBusyAction();
  const when = doc.newest ? ageText(new Date(doc.newest).toISOString(), Date.now()) : "";
  return (
    <V3Row
      t={doc.name}
      d={`${fragments(doc.chunks.length)}${when ? ` · ${when}` : ""}`}
      insignia={{ t: doc.tag }}
    >
      {asking ? (
        <>
          <span>¿Quitar?</span>
          <V3Button
            t="Sí"
            tipo="danger"
            disabled={removing.busy}
            onClick={() => void removing.run(onRemove)}
          />
          <V3Button t="No" tipo="text" onClick={() => setAsking(false)} />
        </>
      ) : (
        <V3Button t="Quitar" tipo="text" onClick={() => setAsking(true)} />
      )}
    </V3Row>
  );
}

function DropZone({ onFiles }: { onFiles(files: File[]): void }) {
  const input = useRef<HTMLInputElement>(null);
  const [over, setOver] = useState(false);
  const drop = (event: DragEvent) => {
    event.preventDefault();
    setOver(false);
    onFiles([...event.dataTransfer.files]);
  };
  return (
    <div
      className={over ? "mem-drop over" : "mem-drop"}
      onDragOver={(e) => {
        e.preventDefault();
        setOver(true);
      }}
      onDragLeave={() => setOver(false)}
      onDrop={drop}
    >
      <strong>Suelta PDF, DOCX, TXT o MD</strong>
      <span>Los leo y los parto en fragmentos</span>
      <V3Button t="Elegir archivos" onClick={() => input.current?.click()} />
      <input
        ref={input}
        type="file"
        multiple
        hidden
        aria-label="Elegir archivos"
        accept=".pdf,.docx,.txt,.md"
        onChange={(e) => {
          onFiles([...(e.target.files ?? [])]);
          e.target.value = "";
        }}
      />
    </div>
  );
}

function PasteText({ avisa, onDone }: { avisa: V3Toasts["avisa"]; onDone(): Promise<void> }) {
  const [open, setOpen] = useState(false);
  const [title, setTitle] = useState("");
  const [text, setText] = useState("");
  const send = async () => {
    try {
      const n = await v3Memory.ingestText(text, title.trim() || "Texto pegado");
      avisa(`Lo leí: ${n} ${n === 1 ? "fragmento nuevo" : "fragmentos nuevos"}`, { cls: "ok" });
      setText("");
      setTitle("");
      setOpen(false);
      await onDone();
    } catch {
      avisa("No pude leer ese texto", { cls: "mal" });
    }
  };
  if (!open) return <V3Button t="Pegar un texto" onClick={() => setOpen(true)} />;
  return (
    <V3Card h="Pegar un texto">
      <div className="mem-paste">
        <input
          className="cf-input"
          placeholder="Título"
          aria-label="Título"
          value={title}
          onChange={(e) => setTitle(e.target.value)}
        />
        <textarea
          className="cf-input"
          aria-label="Texto"
          rows={6}
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
        <V3Button t="Leerlo" tipo="primary" disabled={!text.trim()} onClick={() => void send()} />
      </div>
    </V3Card>
  );
}

function Ask({ avisa, onRemoved }: { avisa: V3Toasts["avisa"]; onRemoved(): Promise<void> }) {
  const [query, setQuery] = useState("");
  const [asked, setAsked] = useState("");
  const [hits, setHits] = useState<RagHit[] | null>(null);
  const ask = async () => {
    const q = query.trim();
    if (!q) return;
    try {
      setHits(await v3Memory.query(q));
      setAsked(q);
    } catch {
      avisa("No pude preguntarle a tus documentos", { cls: "mal" });
    }
  };
  const drop = async (hit: RagHit) => {
    try {
      await v3Memory.removeChunk(hit.id);
      setHits((now) => (now ?? []).filter((h) => h.id !== hit.id));
      avisa("Quité ese fragmento: ya no lo uso para responder", { cls: "ok" });
      await onRemoved();
    } catch {
      avisa("No pude quitar ese fragmento", { cls: "mal" });
    }
  };
  return (
    <V3Card h="Pregúntale a tus documentos">
      <div className="mem-teach">
        <input
          className="cf-input"
          aria-label="Pregúntale a tus documentos"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") void ask();
          }}
        />
        <V3Button t="Preguntar" onClick={() => void ask()} disabled={!query.trim()} />
      </div>
      {hits?.map((hit) => (
        <div key={hit.id} className="mem-hit">
          <span className="mem-hit-pct">{closeness(hit.distance)} %</span>
          <p className="mem-hit-t">{markedText(hit.text, asked)}</p>
          <p className="mem-origin">
            {v3DocumentName(hit)}
            {typeof hit.metadata.chunk_index === "number" &&
              ` · fragmento ${hit.metadata.chunk_index + 1}`}
            {!hit.passes_threshold && " · muy lejano: no lo usaría"}
          </p>
          <V3Button t="Quitar" tipo="text" onClick={() => void drop(hit)} />
        </div>
      ))}
    </V3Card>
  );
}
