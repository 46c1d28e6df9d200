// A file the last answer made or found, as a card under it: its name, kind and size, "Ver" for a
// file the stage can show, and a download that keeps the bytes on the box's origin.
import { Download, FileText } from "lucide-react";
import { chatFileUrl, downloadAddress, fetchBytes, saveBlob } from "../../../chat";
import { isDesktopHost, showOnStage, type CloudFile } from "../../../desktop";
import { answerFileKind, answerFileSize, type AnswerFile } from "./v3Home";

/** How the card reaches the box and the page; the real ones by default. */
export interface FileCardCalls {
  fetchBytes(url: string): Promise<Blob>;
  saveBlob(blob: Blob, name: string): void;
  openTab(url: string): void;
  /** Presents the file on the stage, main in front or not; false when it could not. */
  showOnStage(file: CloudFile): Promise<boolean>;
}

export const FILE_CARD_CALLS: FileCardCalls = {
  showOnStage: (file) => showOnStage(file, { force: true }),
  fetchBytes,
  saveBlob: (blob, name) => saveBlob(blob, name),
  openTab: (url) => void window.open(url, "_blank", "noopener,noreferrer"),
};

/**
 * Downloads the file: an address the box gave opens under the API root in a new tab, else its
 * path among the user's files is fetched and saved under its name. True when it went out.
 */
export async function downloadAnswerFile(
  file: AnswerFile,
  calls: FileCardCalls = FILE_CARD_CALLS,
): Promise<boolean> {
  const address = file.downloadUrl ? chatFileUrl({ download_url: file.downloadUrl }) : null;
  if (address) {
    calls.openTab(address);
    return true;
  }
  if (!file.relPath) return false;
  try {
    calls.saveBlob(await calls.fetchBytes(downloadAddress(file.relPath)), file.name);
    return true;
  } catch {
    return false;
  }
}

export interface AnswerFileCardProps {
  file: AnswerFile;
  /** A short notice for the page to show. */
  onNotice(text: string): void;
  calls?: FileCardCalls;
}

export function AnswerFileCard({ file, onNotice, calls = FILE_CARD_CALLS }: AnswerFileCardProps) {
  const download = async () => {
    const done = await downloadAnswerFile(file, calls);
    onNotice(done ? `Descargué «${file.name}»` : `No pude descargar «${file.name}»`);
  };
  const stageFile = isDesktopHost() ? file.stageFile : undefined;
  // What the stage cannot present is downloaded instead, so "Ver" always gives the file.
  const view = async (shown: CloudFile) => {
    if (!(await calls.showOnStage(shown))) await download();
  };
  return (
    <div
      className="flex min-w-0 items-center gap-3 rounded-xl border px-3 py-2 text-left"
      style={{ borderColor: "rgba(var(--tinta), 0.12)", background: "rgba(var(--velo), 0.04)" }}
    >
      <FileText aria-hidden className="h-5 w-5 flex-none" style={{ color: "var(--tx3)" }} />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium" style={{ color: "var(--tx1)" }}>
          {file.name}
        </p>
        <p className="text-xs" style={{ color: "var(--tx3)" }}>
          {answerFileKind(file.name)} · {answerFileSize(file.size)}
        </p>
      </div>
      {stageFile && (
        <button
          type="button"
          aria-label={`Ver ${file.name}`}
          title={`Ver ${file.name}`}
          onClick={() => void view(stageFile)}
          className="flex-none rounded-full px-3 py-1 text-xs font-medium"
          style={{ background: "rgba(var(--velo), 0.08)", color: "var(--tx2)" }}
        >
          Ver
        </button>
      )}
      <button
        type="button"
        aria-label={`Descargar ${file.name}`}
        title={`Descargar ${file.name}`}
        onClick={() => void download()}
        className="flex h-8 w-8 flex-none items-center justify-center rounded-full"
        style={{ background: "rgba(var(--velo), 0.08)", color: "var(--tx2)" }}
      >
        <Download aria-hidden className="h-4 w-4" />
      </button>
    </div>
  );
}
