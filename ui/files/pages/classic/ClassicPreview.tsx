// The classic preview: PDFs in a frame and pictures from the file's bytes, typed by extension;
// any other readable file as text (monospaced for code and data).
import { useEffect, useState } from "react";
import { PdfFrame } from "../../../shell/boxframes";
import { ModalDialog } from "../../../shell/dialogs";
import type { CloudApi } from "../../cloudApi";
import type { FileEntry } from "../../entries";
import { blobTypeFor, CLASSIC_PREVIEW_IMAGES, MONOSPACED } from "../../kinds";
import { field } from "../../entries";

type Shown =
  | { kind: "loading" }
  | { kind: "pdf"; bytes: Blob }
  | { kind: "image"; url: string }
  | { kind: "text"; text: string; mono: boolean }
  | { kind: "error"; text: string };

export function ClassicPreview({
  api,
  file,
  onClose,
}: {
  api: CloudApi;
  file: FileEntry | null;
  onClose(): void;
}) {
  const [shown, setShown] = useState<Shown>({ kind: "loading" });
  useEffect(() => {
    if (!file) return undefined;
    let live = true;
    let url: string | null = null;
    setShown({ kind: "loading" });
    const ext = file.extension;
    if (ext === "pdf" || CLASSIC_PREVIEW_IMAGES.has(ext)) {
      void api.raw(file.path).then((answer) => {
        if (!live) return;
        if (!answer.ok) {
          setShown({ kind: "error", text: `No se pudo abrir (${answer.failure.status})` });
          return;
        }
        if (ext === "pdf") {
          setShown({ kind: "pdf", bytes: answer.value });
          return;
        }
        url = URL.createObjectURL(new Blob([answer.value], { type: blobTypeFor(ext) }));
        setShown({ kind: "image", url });
      });
    } else {
      void api.read(file.path).then((answer) => {
        if (!live) return;
        const content = answer.ok ? field(answer.value, "content") : null;
        setShown(
          typeof content === "string"
            ? { kind: "text", text: content, mono: MONOSPACED.has(ext) }
            : { kind: "error", text: "No se pudo leer el archivo" },
        );
      });
    }
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [api, file]);

  return (
    <ModalDialog isOpen={file !== null} onClose={onClose} title={file?.name} size="xl">
      <div className="max-h-[70vh] overflow-auto">
        {shown.kind === "loading" && <p className="text-sm text-vel-text-secondary">Cargando…</p>}
        {shown.kind === "error" && <p className="text-sm text-vel-danger">{shown.text}</p>}
        {shown.kind === "pdf" && (
          <PdfFrame title={file?.name ?? "PDF"} bytes={shown.bytes} className="h-[65vh] w-full" />
        )}
        {shown.kind === "image" && (
          <img src={shown.url} alt={file?.name ?? ""} className="mx-auto max-h-[65vh]" />
        )}
        {shown.kind === "text" && (
          <pre className={`whitespace-pre-wrap text-sm ${shown.mono ? "font-mono" : "font-sans"}`}>
            {shown.text}
          </pre>
        )}
      </div>
    </ModalDialog>
  );
}
