// One attached file opened large: a picture over a dark backdrop, a text as it reads, a PDF as the
// box renders its pages or as its text. It can be attached once more from here.
import { X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { VoiceAttachment } from "../../voice";
import { BodyPortal } from "../dialogs";
import { useModalFocus } from "../focus";
import { quickRenderPdf } from "../kiosk";
import type { NewAttachment } from "./desktopFiles";

export interface AttachmentPreviewProps {
  attachment: Omit<VoiceAttachment, "id">;
  onClose(): void;
  /** "Preguntar de nuevo": attaches the file again. */
  onAskAgain(attachment: NewAttachment): void;
  /** Renders a PDF's pages as Base64 PNG images; the box's renderer by default. */
  renderPdf?: (base64: string) => Promise<string[]>;
}

const isPdf = (attachment: AttachmentPreviewProps["attachment"]) =>
  attachment.mime === "application/pdf" || /\.pdf$/i.test(attachment.name);

type Pages = { step: "loading" } | { step: "done"; pages: string[] };

function PdfPages({
  base64,
  renderPdf,
}: {
  base64: string;
  renderPdf: (base64: string) => Promise<string[]>;
}) {
  const [pages, setPages] = useState<Pages>({ step: "loading" });
  useEffect(() => {
    let live = true;
    renderPdf(base64).then(
      (list) =>
        live &&
        setPages({
          step: "done",
          pages: list.filter((page) => typeof page === "string" && page !== ""),
        }),
      () => live && setPages({ step: "done", pages: [] }),
    );
    return () => {
      live = false;
    };
  }, [base64, renderPdf]);
  if (pages.step === "loading")
    return <p className="p-6 text-center text-sm">Renderizando páginas…</p>;
  if (pages.pages.length === 0)
    return <p className="p-6 text-center text-sm">No se pudo renderizar el PDF.</p>;
  return (
    <div className="flex flex-col items-center gap-3 p-3">
      {pages.pages.map((page, i) => (
        <img
          key={i}
          src={`data:image/png;base64,${page}`}
          alt={`Página ${i + 1}`}
          className="max-w-full rounded shadow"
        />
      ))}
    </div>
  );
}

function TextView({ text }: { text: string | undefined }) {
  return (
    <pre className="whitespace-pre-wrap break-words p-4 font-mono text-xs leading-relaxed">
      {text || "(Sin contenido de texto)"}
    </pre>
  );
}

export function AttachmentPreview({
  attachment,
  onClose,
  onAskAgain,
  renderPdf = quickRenderPdf,
}: AttachmentPreviewProps) {
  const dialog = useRef<HTMLElement>(null);
  useModalFocus(dialog, { onClose, initial: "first" });
  const pdf = isPdf(attachment);
  const [tab, setTab] = useState<"vista" | "texto">(pdf && attachment.base64 ? "vista" : "texto");
  const image = attachment.kind === "image" && attachment.base64;

  const askAgain = () => {
    const { name, kind, mime, base64, text } = attachment;
    onAskAgain({ name, kind, mime, base64, text });
    onClose();
  };

  const tabButton = (id: "vista" | "texto", label: string) => (
    <button
      type="button"
      role="tab"
      aria-selected={tab === id}
      onClick={() => setTab(id)}
      className={`rounded-full px-3 py-1 text-sm ${tab === id ? "bg-white/20" : "opacity-70"}`}
    >
      {label}
    </button>
  );

  return (
    <BodyPortal>
      <div
        className="fixed inset-0 z-50 flex flex-col bg-black/85 text-white"
        onClick={(event) => {
          if (event.target === event.currentTarget) onClose();
        }}
      >
        <section
          ref={dialog}
          role="dialog"
          aria-modal="true"
          aria-label={attachment.name}
          tabIndex={-1}
          className="m-auto flex max-h-full w-full max-w-4xl flex-col gap-3 p-4"
        >
          <header className="flex items-center gap-3">
            <h2 className="flex-1 truncate text-sm font-medium">{attachment.name}</h2>
            {pdf && (
              <div role="tablist" className="flex gap-1">
                {tabButton("vista", "Vista")}
                {tabButton("texto", "Texto")}
              </div>
            )}
            <button
              type="button"
              onClick={askAgain}
              className="rounded-full bg-accent px-3 py-1 text-sm text-white"
            >
              Preguntar de nuevo
            </button>
            <button
              type="button"
              aria-label="Cerrar"
              onClick={onClose}
              className="rounded-full p-1.5 hover:bg-white/10"
            >
              <X aria-hidden className="h-5 w-5" />
            </button>
          </header>
          <div className="min-h-0 flex-1 overflow-auto rounded-xl bg-zinc-900/80">
            {image ? (
              <img
                src={`data:${attachment.mime || "image/png"};base64,${attachment.base64}`}
                alt={attachment.name}
                className="mx-auto max-h-[80vh] object-contain"
              />
            ) : pdf && tab === "vista" && attachment.base64 ? (
              <PdfPages base64={attachment.base64} renderPdf={renderPdf} />
            ) : (
              <TextView text={attachment.text} />
            )}
          </div>
        </section>
      </div>
    </BodyPortal>
  );
}
