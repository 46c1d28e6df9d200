// The classic knowledge base: the first 200 chunks grouped by source, text and file ingest, chunk
// and document deletion, and the semantic search test.
import { useCallback, useMemo, useRef, useState } from "react";
import {
  classicDocumentName,
  classicDocuments,
  readAllChunks,
  readChunks,
  readHits,
  type DocumentChunk,
  type RagHit,
} from "./documents";
import { useBoxQuery, useBusyAction, VirtualList } from "../../shell/kit";
import { classicCall, classicPaths, documentsPage } from "./memoryApi";
import { confirmText } from "../../shell/asks";

const input = "rounded-lg border border-current/20 bg-transparent px-3 py-2 text-sm";
const button = "rounded-lg px-3 py-1.5 text-sm font-medium";
const CLASSIC_LIMIT = 200;

async function readPage(offset: number, limit: number): Promise<DocumentChunk[]> {
  const answer = await classicCall(documentsPage(limit, offset));
  if (!answer.ok) throw new Error(answer.error);
  return readChunks(answer.value);
}

/**
 * Every chunk of one document, not only those among the 200 shown: a larger document would
 * otherwise come back after the reload. The whole base is paged through, as far as it goes.
 */
export async function chunksOfDocument(name: string): Promise<DocumentChunk[]> {
  const all = await readAllChunks(readPage, 500, Number.MAX_SAFE_INTEGER);
  return all.filter((c) => classicDocumentName(c) === name);
}

/** The chunks the classic base shows: the first 200. */
export async function firstChunks(): Promise<DocumentChunk[]> {
  const answer = await classicCall(documentsPage(CLASSIC_LIMIT));
  if (!answer.ok) throw new Error(answer.error);
  return readChunks(answer.value);
}

const NO_CHUNKS: DocumentChunk[] = [];

/** The base's first chunks, which the memory page counts and the base's section shows. */
export function useFirstChunks() {
  return useBoxQuery({ key: ["memory", "chunks", "first"], read: () => firstChunks() });
}

export function ClassicDocuments() {
  const query = useFirstChunks();
  const chunks = query.data ?? NO_CHUNKS;
  const [result, setResult] = useState<string | null>(null);
  const removing = useBusyAction((e) => (e instanceof Error ? e.message : String(e)));
  const { refetch } = query;
  const reload = useCallback(async () => void (await refetch()), [refetch]);
  // A deletion that failed stays said even when the list reads again after it.
  const error = removing.failure ?? query.error?.message ?? null;
  const documents = useMemo(() => classicDocuments(chunks), [chunks]);

  const removeChunk = async (chunk: DocumentChunk) => {
    if (!(await confirmText("Eliminar este chunk?", "Eliminar"))) return;
    await classicCall(classicPaths.chunkPath(chunk.id), { method: "DELETE" }).catch(() => null);
    await reload();
  };
  const removeDocument = async (name: string) => {
    if (!(await confirmText(`Eliminar todos los chunks de "${name}"?`, "Eliminar todos"))) return;
    await removing.run(async () => {
      for (const chunk of await chunksOfDocument(name)) {
        await classicCall(classicPaths.chunkPath(chunk.id), { method: "DELETE" });
      }
    });
    await reload();
  };

  return (
    <section className="flex flex-col gap-4">
      <h2 className="text-xl font-semibold">Base de Conocimiento</h2>
      <p className="text-sm opacity-70">
        {chunks.length} chunks · {documents.length} documentos
      </p>
      <Ingest
        onResult={async (text) => {
          setResult(text);
          await reload();
        }}
      />
      {result && <p className="text-sm">{result}</p>}
      {error && <p className="text-sm text-vel-danger">{error}</p>}
      <VirtualList
        as="div"
        role="list"
        className="flex flex-col gap-4"
        items={documents}
        itemKey={(doc) => doc.name}
        estimateSize={160}
        gap={16}
      >
        {(doc, place) => (
          <div
            key={place.key}
            {...place.props}
            role="listitem"
            className="rounded-xl border border-current/10 p-3"
          >
            <div className="flex items-center justify-between">
              <h3 className="font-medium">
                {doc.name} ({doc.chunks.length})
              </h3>
              <button
                type="button"
                className={`${button} text-vel-danger`}
                disabled={removing.busy}
                onClick={() => void removeDocument(doc.name)}
              >
                Eliminar documento
              </button>
            </div>
            <ul className="mt-2 flex flex-col gap-1 text-xs">
              {doc.chunks.slice(0, 5).map((c) => (
                <li key={c.id} className="flex justify-between gap-2">
                  <span className="break-words">{c.text.slice(0, 150)}</span>
                  <button
                    type="button"
                    aria-label="Eliminar chunk"
                    onClick={() => void removeChunk(c)}
                  >
                    ×
                  </button>
                </li>
              ))}
            </ul>
            {doc.chunks.length > 5 && (
              <p className="text-xs opacity-70">...y {doc.chunks.length - 5} chunks mas</p>
            )}
          </div>
        )}
      </VirtualList>
      <SemanticTest />
    </section>
  );
}

function Ingest({ onResult }: { onResult(text: string): Promise<void> }) {
  const [mode, setMode] = useState<"text" | "file" | null>(null);
  const [title, setTitle] = useState("");
  const [text, setText] = useState("");
  const file = useRef<HTMLInputElement>(null);
  const sendText = async () => {
    try {
      const answer = await classicCall("rag/ingest/text", {
        body: { text, source: title.trim() || "manual", title: title.trim() || "Texto manual" },
      });
      if (!answer.ok) return onResult(`Error: ${answer.error}`);
      setText("");
      setTitle("");
      await onResult(`${classicPaths.chunksAdded(answer.value)} chunks agregados`);
    } catch (e) {
      await onResult(`Error: ${e instanceof Error ? e.message : String(e)}`);
    }
  };
  const sendFile = async (picked: File) => {
    const form = new FormData();
    form.append("file", picked, picked.name);
    try {
      const answer = await classicCall("rag/ingest/file", { form });
      if (!answer.ok) return onResult(`Error: ${answer.error}`);
      await onResult(`${classicPaths.chunksAdded(answer.value)} chunks de "${picked.name}"`);
    } catch (e) {
      await onResult(`Error: ${e instanceof Error ? e.message : String(e)}`);
    }
  };
  return (
    <div className="flex flex-col gap-2">
      <div className="flex gap-2">
        <span className="text-sm font-medium">Subir</span>
        <button type="button" className={`${button} bg-black/5`} onClick={() => setMode("text")}>
          Texto
        </button>
        <button
          type="button"
          className={`${button} bg-black/5`}
          onClick={() => file.current?.click()}
        >
          Archivo
        </button>
        <input
          ref={file}
          type="file"
          hidden
          aria-label="Archivo"
          accept=".pdf,.docx,.txt,.md"
          onChange={(e) => {
            const picked = e.target.files?.[0];
            e.target.value = "";
            if (picked) void sendFile(picked);
          }}
        />
      </div>
      {mode === "text" && (
        <div className="flex flex-col gap-2">
          <input
            aria-label="Título o fuente (opcional)"
            placeholder="Título o fuente (opcional)"
            className={input}
            value={title}
            onChange={(e) => setTitle(e.target.value)}
          />
          <textarea
            aria-label="Texto a ingestar"
            rows={5}
            className={input}
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
          <button
            type="button"
            className={`${button} self-start bg-accent text-white`}
            disabled={!text.trim()}
            onClick={() => void sendText()}
          >
            Ingestar texto
          </button>
        </div>
      )}
    </div>
  );
}

function SemanticTest() {
  const [query, setQuery] = useState("");
  const [hits, setHits] = useState<RagHit[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const run = async () => {
    try {
      const answer = await classicCall("rag/query", { body: { query, n_results: 5 } });
      if (!answer.ok) throw new Error(answer.error);
      setHits(readHits(answer.value));
      setError(null);
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    }
  };
  return (
    <div className="flex flex-col gap-2 rounded-xl border border-current/10 p-3">
      <h3 className="font-medium">Probar busqueda semantica</h3>
      <div className="flex gap-2">
        <input
          aria-label="Consulta"
          className={`${input} flex-1`}
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        <button
          type="button"
          className={`${button} bg-black/5`}
          disabled={!query.trim()}
          onClick={() => void run()}
        >
          Buscar
        </button>
      </div>
      {error && <p className="text-sm text-vel-danger">{error}</p>}
      {hits?.map((hit) => (
        <div key={hit.id} className="text-xs">
          <span className={hit.passes_threshold ? "text-vel-success" : "text-vel-warning"}>
            {hit.passes_threshold ? "Relevante" : "Bajo umbral"}
          </span>{" "}
          <span>distancia: {Number.isFinite(hit.distance) ? hit.distance.toFixed(3) : "?"}</span>
          <p className="break-words">{hit.text.slice(0, 200)}</p>
        </div>
      ))}
    </div>
  );
}
