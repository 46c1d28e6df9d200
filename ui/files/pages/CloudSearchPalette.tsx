// The cloud search, opened from any screen with Ctrl+K or Cmd+K: hits from the box's index, the
// selected one previewed beside them. Previews are shown by the file's extension, never by the
// type the answer claims, and each one's object address is released when it is replaced.
import { useCallback, useEffect, useRef, useState } from "react";
import { PdfFrame } from "../../shell/boxframes";
import { BodyPortal } from "../../shell/dialogs";
import { useModalFocus } from "../../shell/focus";
import { defaultCloudApi } from "../api";
import { readEntries } from "../entries";
import { blobTypeFor, V3_IMAGES } from "../kinds";
import { extensionOf, miNubePath } from "../paths";
import { readSearchHit, type SearchHit } from "../records";

export const PALETTE_DELAY_MS = 250;
export const PREVIEW_CHARS = 8000;
const TEXT_EXTENSIONS = new Set([
  "txt",
  "md",
  "markdown",
  "csv",
  "log",
  "json",
  "xml",
  "yaml",
  "yml",
]);

type Preview =
  | { kind: "none" }
  | { kind: "loading" }
  | { kind: "image"; url: string }
  | { kind: "pdf"; bytes: Blob }
  | { kind: "text"; text: string }
  | { kind: "other"; type: string }
  | { kind: "error" };

export function CloudSearchPalette() {
  const api = defaultCloudApi();
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [hits, setHits] = useState<SearchHit[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState(0);
  const [preview, setPreview] = useState<Preview>({ kind: "none" });
  const input = useRef<HTMLInputElement>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const searchRun = useRef(0);
  const previewRun = useRef(0);
  const liveUrl = useRef<string | null>(null);

  const dropPreview = useCallback(() => {
    previewRun.current += 1;
    if (liveUrl.current) URL.revokeObjectURL(liveUrl.current);
    liveUrl.current = null;
    setPreview({ kind: "none" });
  }, []);

  const close = useCallback(() => {
    setOpen(false);
    searchRun.current += 1;
    dropPreview();
  }, [dropPreview]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "k") {
        event.preventDefault();
        setText("");
        setHits(null);
        setError(null);
        setSelected(0);
        dropPreview();
        setOpen(true);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [dropPreview]);

  useModalFocus(dialog, { open, onClose: close, initial: input });

  useEffect(() => {
    const q = text.trim();
    const run = ++searchRun.current;
    if (!open || !q) return undefined;
    const timer = window.setTimeout(() => {
      void api.cloudSearch(q).then((answer) => {
        if (run !== searchRun.current) return;
        if (!answer.ok) {
          setHits([]);
          setError(answer.failure.detail ?? "Error de búsqueda");
          return;
        }
        setError(null);
        setHits(readEntries(answer.value, readSearchHit));
        setSelected(0);
      });
    }, PALETTE_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [api, open, text]);

  const hit = hits?.[selected] ?? null;
  useEffect(() => {
    dropPreview();
    if (!hit) return;
    const run = previewRun.current;
    setPreview({ kind: "loading" });
    void api.cloudPreview(hit.rel_path).then(async (answer) => {
      if (run !== previewRun.current) return;
      if (!answer.ok) {
        setPreview({ kind: "error" });
        return;
      }
      const ext = extensionOf(hit.name);
      if (ext === "pdf") {
        setPreview({ kind: "pdf", bytes: answer.value });
      } else if (V3_IMAGES.has(ext)) {
        const url = URL.createObjectURL(new Blob([answer.value], { type: blobTypeFor(ext) }));
        liveUrl.current = url;
        setPreview({ kind: "image", url });
      } else if (TEXT_EXTENSIONS.has(ext)) {
        const body = await answer.value.text();
        if (run === previewRun.current)
          setPreview({ kind: "text", text: body.slice(0, PREVIEW_CHARS) });
      } else {
        setPreview({ kind: "other", type: answer.value.type || ext || "desconocido" });
      }
    });
  }, [api, hit, dropPreview]);

  if (!open) return null;
  const q = text.trim();
  return (
    <BodyPortal>
      <div
        className="fixed inset-0 z-[60] flex items-start justify-center bg-black/40 pt-[10vh]"
        onMouseDown={close}
      >
        <div
          ref={dialog}
          role="dialog"
          aria-modal="true"
          aria-label="Buscar en tu nube"
          tabIndex={-1}
          className="flex h-[60vh] w-[min(960px,92vw)] flex-col overflow-hidden rounded-vel-lg bg-[var(--vel-modal-bg)] text-vel-text-primary shadow-vel-lg"
          onMouseDown={(e) => e.stopPropagation()}
          onKeyDown={(event) => {
            if (event.key === "ArrowDown" && hits?.length) {
              event.preventDefault();
              setSelected((i) => (i + 1) % hits.length);
            } else if (event.key === "ArrowUp" && hits?.length) {
              event.preventDefault();
              setSelected((i) => (i - 1 + hits.length) % hits.length);
            }
          }}
        >
          <input
            ref={input}
            aria-label="Buscar en tu nube"
            placeholder="Busca por contenido en tu nube"
            className="border-b border-vel-border bg-transparent px-4 py-3 text-base outline-none"
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
          <div className="flex min-h-0 flex-1">
            <ul
              role="listbox"
              aria-label="Resultados"
              className="w-2/5 overflow-auto border-r border-vel-border p-2"
            >
              {error && <li className="p-2 text-sm text-vel-danger">{error}</li>}
              {!error && hits?.length === 0 && q && (
                <li className="p-2 text-sm text-vel-text-secondary">
                  Sin resultados para «{q}». Prueba palabras del contenido.
                </li>
              )}
              {hits?.map((h, i) => (
                <li
                  key={h.rel_path}
                  role="option"
                  aria-selected={i === selected}
                  className={`cursor-pointer rounded-vel-sm px-2 py-1 text-sm ${i === selected ? "bg-vel-surface-3" : ""}`}
                  onMouseDown={() => setSelected(i)}
                >
                  <span className="block truncate font-medium">{h.name}</span>
                  <span className="block truncate text-xs text-vel-text-secondary">
                    {miNubePath(h.rel_path)}
                  </span>
                </li>
              ))}
            </ul>
            <section
              aria-label="Vista previa"
              className="flex min-w-0 flex-1 flex-col gap-2 overflow-auto p-3"
            >
              {preview.kind === "loading" && (
                <p className="text-sm text-vel-text-secondary">Cargando…</p>
              )}
              {preview.kind === "error" && (
                <p className="text-sm text-vel-danger">No se pudo cargar la vista previa</p>
              )}
              {preview.kind === "image" && (
                <img
                  src={preview.url}
                  alt={hit?.name ?? ""}
                  className="max-h-full object-contain"
                />
              )}
              {preview.kind === "pdf" && (
                <PdfFrame
                  title={hit?.name ?? "PDF"}
                  bytes={preview.bytes}
                  className="h-full w-full"
                />
              )}
              {preview.kind === "text" && (
                <pre className="whitespace-pre-wrap text-sm">{preview.text}</pre>
              )}
              {preview.kind === "other" && (
                <p className="text-sm">
                  Tipo {preview.type} — usa el panel de archivos para abrirlo.
                </p>
              )}
              {hit?.snippet && (
                <div className="mt-auto border-t border-vel-border pt-2">
                  <h3 className="text-xs font-semibold uppercase text-vel-text-secondary">
                    Match indexado
                  </h3>
                  <p className="text-sm">{hit.snippet}</p>
                </div>
              )}
            </section>
          </div>
        </div>
      </div>
    </BodyPortal>
  );
}
