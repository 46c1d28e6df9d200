// A file the assistant created or attached: its badge, name and size, with a preview fetched once,
// the studio for the documents it edits, and a download.
import { useEffect, useRef, useState } from "react";
import type { ChatFileRef } from "../types";
import { saveBlob } from "../common/saveBlob";
import { fetchBytes, fetchFileText, fetchText } from "../common/userFiles";
import { PdfFrame } from "../../shell/boxframes";
import { AnswerMarkdown } from "../markdown/AnswerMarkdown";
import {
  cardButtons,
  csvTable,
  extensionLabel,
  fileAddress,
  fileCardSize,
  previewBlobType,
  previewKind,
  prettyJson,
  textPreviewAddress,
  type PreviewKind,
} from "./fileCardRules";

type Preview =
  | { state: "idle" }
  | { state: "loading" }
  | { state: "failed" }
  | { state: "bytes"; kind: "image"; url: string }
  | { state: "bytes"; kind: "pdf"; bytes: Blob }
  | { state: "text"; kind: Exclude<PreviewKind, "image" | "pdf">; text: string };

async function loadPreview(file: ChatFileRef): Promise<Preview> {
  const kind = previewKind(file);
  if (kind === null) return { state: "failed" };
  if (kind === "image" || kind === "pdf") {
    const bytes = await fetchBytes(fileAddress(file));
    if (kind === "pdf") return { state: "bytes", kind, bytes };
    const typed = new Blob([bytes], { type: previewBlobType(file) });
    return { state: "bytes", kind, url: URL.createObjectURL(typed) };
  }
  const address = textPreviewAddress(file);
  const text = address ? await fetchText(address) : await fetchFileText(file.rel_path);
  return { state: "text", kind, text };
}

function TextPreview({
  kind,
  text,
}: {
  kind: Exclude<PreviewKind, "image" | "pdf">;
  text: string;
}) {
  if (kind === "markdown") return <AnswerMarkdown text={text} />;
  if (kind === "json") return <pre className="whitespace-pre-wrap text-xs">{prettyJson(text)}</pre>;
  if (kind === "csv") {
    const { header, rows } = csvTable(text);
    return (
      <table className="w-full text-left text-xs">
        <thead>
          <tr>
            {header.map((cell, i) => (
              <th key={i} className="border-b border-zinc-200 px-2 py-1 font-semibold">
                {cell}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, r) => (
            <tr key={r}>
              {row.map((cell, i) => (
                <td key={i} className="border-b border-zinc-100 px-2 py-1">
                  {cell}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    );
  }
  return <pre className="whitespace-pre-wrap text-xs">{text}</pre>;
}

export interface FileCardProps {
  file: ChatFileRef;
  /** Opens a studio document beside the chat; without it the card offers no "Studio". */
  onOpenInStudio?: (file: ChatFileRef) => void;
}

export function FileCard({ file, onOpenInStudio }: FileCardProps) {
  const buttons = cardButtons(file, onOpenInStudio !== undefined);
  const [open, setOpen] = useState(false);
  const [preview, setPreview] = useState<Preview>({ state: "idle" });
  const objectUrl = useRef<string | null>(null);

  useEffect(
    () => () => {
      if (objectUrl.current) URL.revokeObjectURL(objectUrl.current);
    },
    [],
  );

  const togglePreview = () => {
    setOpen((now) => !now);
    if (preview.state !== "idle") return;
    setPreview({ state: "loading" });
    loadPreview(file).then(
      (loaded) => {
        if (loaded.state === "bytes" && loaded.kind === "image") objectUrl.current = loaded.url;
        setPreview(loaded);
      },
      () => setPreview({ state: "failed" }),
    );
  };

  const download = () => {
    fetchBytes(fileAddress(file)).then(
      (blob) => saveBlob(blob, file.name),
      () => {
        // The card stays as it is; the user can try again.
      },
    );
  };

  const size = fileCardSize(file.size);
  return (
    <div className="my-2 rounded-xl border border-zinc-200 bg-white text-sm dark:border-zinc-700 dark:bg-zinc-900">
      <div className="flex items-center gap-3 px-3 py-2">
        <span className="rounded bg-zinc-100 px-1.5 py-0.5 text-[11px] font-semibold uppercase text-zinc-600 dark:bg-zinc-800 dark:text-zinc-300">
          {extensionLabel(file)}
        </span>
        <div className="min-w-0 flex-1">
          <div className="truncate font-medium">{file.name}</div>
          {size && <div className="text-xs text-zinc-500">{size}</div>}
        </div>
        {buttons.studio && (
          <button
            type="button"
            className="rounded px-2 py-1 hover:bg-zinc-100 dark:hover:bg-zinc-800"
            onClick={() => onOpenInStudio?.(file)}
          >
            Studio
          </button>
        )}
        {buttons.preview && (
          <button
            type="button"
            aria-expanded={open}
            className="rounded px-2 py-1 hover:bg-zinc-100 dark:hover:bg-zinc-800"
            onClick={togglePreview}
          >
            Previa
          </button>
        )}
        <button
          type="button"
          className="rounded px-2 py-1 hover:bg-zinc-100 dark:hover:bg-zinc-800"
          onClick={download}
        >
          Descargar
        </button>
      </div>
      {open && (preview.state === "bytes" || preview.state === "text") && (
        <div
          className="max-h-96 overflow-auto border-t border-zinc-200 p-3 dark:border-zinc-700"
          data-testid="file-preview"
        >
          {preview.state === "bytes" && preview.kind === "image" && (
            <img src={preview.url} alt={file.name} className="max-w-full" />
          )}
          {preview.state === "bytes" && preview.kind === "pdf" && (
            <PdfFrame bytes={preview.bytes} title={file.name} className="h-80 w-full" />
          )}
          {preview.state === "text" && <TextPreview kind={preview.kind} text={preview.text} />}
        </div>
      )}
    </div>
  );
}
