// The only frames that show what the box serves. Box content is never trusted to say what it is:
// a PDF is shown from bytes we already hold, typed application/pdf here, so the engine hands it to
// its own PDF viewer (Chromium's viewer extension, WebKitGTK's pdf.js in an origin of its own) and
// an HTML or SVG answer under a .pdf name is never parsed as a page. Everything else the box
// renders as HTML goes in a frame with an empty sandbox: no script, an opaque origin, no top
// navigation, no forms, no pop-ups.
import { useEffect, useState } from "react";

export const PDF_TYPE = "application/pdf";

export interface PdfFrameProps {
  /** The file's bytes as fetched; their own type, if any, is ignored. */
  bytes: Blob | ArrayBuffer;
  title: string;
  /** The page the viewer opens at, counted from 1. */
  page?: number;
  className?: string;
}

/**
 * A PDF in the engine's own viewer. The frame carries no sandbox: neither WebKitGTK nor Chromium
 * shows a PDF in a sandboxed frame, whatever its flags. Safety comes from the blob's type, which is
 * ours, and from the viewers running in origins of their own.
 */
export function PdfFrame({ bytes, title, page, className }: PdfFrameProps) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    const made = URL.createObjectURL(new Blob([bytes], { type: PDF_TYPE }));
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [bytes]);
  if (!url) return null;
  return <iframe title={title} src={page ? `${url}#page=${page}` : url} className={className} />;
}

export interface BoxHtmlFrameProps {
  src: string;
  title: string;
  className?: string;
}

/** A page the box renders (an office document as HTML), with no permission at all. */
export function BoxHtmlFrame({ src, title, className }: BoxHtmlFrameProps) {
  return <iframe title={title} sandbox="" src={src} className={className} />;
}
