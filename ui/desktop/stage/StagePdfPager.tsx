// A PDF one page image at a time, as the box renders it; the web view's own viewer when the box
// cannot render it (or says nothing sensible). The full viewer shows the file's bytes fetched here,
// never a frame on the box's address: what the box answers there may be a page that is no PDF.
import { useEffect, useRef, useState } from "react";
import { PdfFrame } from "../../shell/boxframes";
import type { StageView } from "./view";
import { loadFailureText, pageAfter, readPdfInfo, VIEWER_TEXTS, type StageSignal } from "./viewer";

export interface ChildReports {
  shown(): void;
  failed(reason: string): void;
  state(payload: Record<string, unknown>): void;
  hud(text: string): void;
}

export function StagePdfPager({
  view,
  signal,
  reports,
  fetchUrl,
}: {
  view: StageView;
  signal: StageSignal | null;
  reports: ChildReports;
  fetchUrl(url: string): Promise<Response>;
}) {
  const [pages, setPages] = useState<number | null | "loading">("loading");
  const [full, setFull] = useState(false);
  const [page, setPage] = useState(0);
  const [loading, setLoading] = useState(true);
  const firstShown = useRef(false);
  const reportsRef = useRef(reports);
  reportsRef.current = reports;

  useEffect(() => {
    let live = true;
    const info = view.pdfInfoSrc;
    (info ? fetchUrl(info) : Promise.reject(new Error("sin info")))
      .then(async (answer) => (answer.ok ? readPdfInfo(await answer.json()) : null))
      .catch(() => null)
      .then((count) => {
        if (!live) return;
        setPages(count);
      });
    return () => {
      live = false;
    };
  }, [view, fetchUrl]);

  const count = typeof pages === "number" ? pages : 0;
  const go = (next: number) => {
    if (!count) return;
    const target = Math.max(0, Math.min(count - 1, next));
    setPage(target);
    setLoading(true);
    reportsRef.current.state({ rel_path: view.file.rel_path, page: target, pages: count });
    reportsRef.current.hud(`Página ${target + 1} de ${count}`);
  };
  const goRef = useRef(go);
  goRef.current = go;
  const pageRef = useRef(page);
  pageRef.current = page;

  useEffect(() => {
    if (!signal || !count) return;
    const { command } = signal;
    if (command.cmd === "page" || command.cmd === "goto") {
      goRef.current(pageAfter(pageRef.current, count, command));
    }
  }, [signal, count]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "ArrowRight" || event.key === "PageDown")
        goRef.current(pageRef.current + 1);
      if (event.key === "ArrowLeft" || event.key === "PageUp") goRef.current(pageRef.current - 1);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  if (pages === "loading") return <div className="stage-spinner" aria-label="Cargando" />;
  if (pages === null || full) {
    return (
      <FullViewer view={view} page={page + 1} reports={reportsRef.current} fetchUrl={fetchUrl} />
    );
  }
  const url = (view.pdfPageTpl ?? "").replace("{page}", String(page));
  return (
    <div className="stage-pager">
      <img
        key={url}
        className={loading ? "stage-page stage-dim" : "stage-page"}
        src={url}
        alt={`Página ${page + 1}`}
        onLoad={() => {
          setLoading(false);
          if (!firstShown.current) {
            firstShown.current = true;
            reportsRef.current.shown();
          }
        }}
        onError={() => {
          setLoading(false);
          if (!firstShown.current) reportsRef.current.failed(VIEWER_TEXTS.pageFailed);
        }}
      />
      <div className="stage-bar">
        <button type="button" aria-label="Página anterior" onClick={() => go(page - 1)}>
          ‹
        </button>
        <span>
          {page + 1} / {count}
        </span>
        <button type="button" aria-label="Página siguiente" onClick={() => go(page + 1)}>
          ›
        </button>
        <button type="button" onClick={() => setFull(true)}>
          Visor completo
        </button>
      </div>
    </div>
  );
}

type FullFile =
  { type: "loading" } | { type: "ready"; bytes: ArrayBuffer } | { type: "failed"; message: string };

/** The whole file in the web view's own PDF viewer, from the bytes of its preview address. */
function FullViewer({
  view,
  page,
  reports,
  fetchUrl,
}: {
  view: StageView;
  page: number;
  reports: ChildReports;
  fetchUrl(url: string): Promise<Response>;
}) {
  const [file, setFile] = useState<FullFile>({ type: "loading" });
  const reportsRef = useRef(reports);
  reportsRef.current = reports;
  useEffect(() => {
    let live = true;
    const fail = (message: string) => {
      if (!live) return;
      setFile({ type: "failed", message });
      reportsRef.current.failed(message);
    };
    fetchUrl(view.src).then(
      async (answer) => {
        if (!answer.ok) return fail(loadFailureText(answer.status));
        const bytes = await answer.arrayBuffer().catch(() => null);
        if (!bytes) return fail(VIEWER_TEXTS.failed);
        if (!live) return;
        setFile({ type: "ready", bytes });
        reportsRef.current.shown();
      },
      () => fail(VIEWER_TEXTS.offline),
    );
    return () => {
      live = false;
    };
  }, [view, fetchUrl]);

  if (file.type === "loading") return <div className="stage-spinner" aria-label="Cargando" />;
  if (file.type === "failed") {
    return (
      <div className="stage-failed">
        <p role="alert">{file.message}</p>
      </div>
    );
  }
  return <PdfFrame className="stage-frame" title={view.file.name} bytes={file.bytes} page={page} />;
}
