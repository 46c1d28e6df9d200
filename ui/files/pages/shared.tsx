// Small pieces both designs' files pages use: a file's picture (or its type icon) and the copy of a
// path to the clipboard.
import { File, FileText, Film, Folder, Image as ImageIcon, Music } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { copyText } from "../../shell/kit";
import type { CloudApi } from "../cloudApi";
import type { FileEntry } from "../entries";
import { CLASSIC_IMAGES, MEDIA, thumbSource, V3_IMAGES, type Design } from "../kinds";
import { relPath } from "../paths";
import { thumbnailUrl } from "../thumbnails";

export { copyText };

export function TypeIcon({ entry, size = 20 }: { entry: FileEntry; size?: number }) {
  if (entry.is_dir) return <Folder size={size} aria-hidden />;
  const ext = entry.extension;
  if (V3_IMAGES.has(ext) || CLASSIC_IMAGES.has(ext)) return <ImageIcon size={size} aria-hidden />;
  if (["mp4", "m4v", "mov", "webm", "mkv", "avi"].includes(ext))
    return <Film size={size} aria-hidden />;
  if (MEDIA.has(ext)) return <Music size={size} aria-hidden />;
  if (["md", "txt", "pdf", "doc", "docx"].includes(ext))
    return <FileText size={size} aria-hidden />;
  return <File size={size} aria-hidden />;
}

/**
 * A file's picture, else its type icon. In the v3 design the picture is fetched only once the
 * tile is on screen; a failed fetch keeps the icon. A file that can have no picture is only an
 * icon, with nothing watching it, so a folder of thousands of rows stays light.
 */
export function Thumb(props: {
  api: CloudApi;
  entry: FileEntry;
  root: string;
  design: Design;
  className?: string;
  dpi?: number;
}) {
  const { entry, root, design, className } = props;
  const pictured =
    !entry.is_dir &&
    root !== "" &&
    thumbSource(entry.extension, design, relPath(root, entry.path) !== null) !== null;
  if (!pictured) {
    return (
      <span className={className} style={{ display: "inline-flex" }}>
        <TypeIcon entry={entry} />
      </span>
    );
  }
  return <Picture {...props} />;
}

function Picture({
  api,
  entry,
  root,
  design,
  className,
  dpi,
}: {
  api: CloudApi;
  entry: FileEntry;
  root: string;
  design: Design;
  className?: string;
  dpi?: number;
}) {
  const [url, setUrl] = useState<string | null>(null);
  const [visible, setVisible] = useState(design === "classic");
  const holder = useRef<HTMLSpanElement>(null);

  useEffect(() => {
    if (visible || !holder.current) return undefined;
    if (typeof IntersectionObserver === "undefined") {
      setVisible(true);
      return undefined;
    }
    const observer = new IntersectionObserver((seen) => {
      if (seen.some((s) => s.isIntersecting)) setVisible(true);
    });
    observer.observe(holder.current);
    return () => observer.disconnect();
  }, [visible]);

  useEffect(() => {
    if (!visible) return undefined;
    let live = true;
    void thumbnailUrl(api, entry, root, design, dpi).then((found) => {
      if (live) setUrl(found);
    });
    return () => {
      live = false;
    };
  }, [api, entry, root, design, visible, dpi]);

  return (
    <span ref={holder} className={className} style={{ display: "inline-flex" }}>
      {url ? (
        <img
          src={url}
          alt=""
          onError={() => setUrl(null)}
          style={{ width: "100%", height: "100%", objectFit: "cover" }}
        />
      ) : (
        <TypeIcon entry={entry} />
      )}
    </span>
  );
}

/** A button that opens a small menu of actions; choosing one, Escape or a click outside closes it. */
export function ActionMenu({
  label,
  text,
  className,
  menuClassName,
  menuStyle,
  children,
}: {
  label: string;
  text: string;
  className?: string;
  menuClassName?: string;
  menuStyle?: React.CSSProperties;
  children: React.ReactNode;
}) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    if (!open) return undefined;
    const away = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => event.key === "Escape" && setOpen(false);
    document.addEventListener("mousedown", away);
    document.addEventListener("keydown", escape);
    return () => {
      document.removeEventListener("mousedown", away);
      document.removeEventListener("keydown", escape);
    };
  }, [open]);
  return (
    <span ref={box} style={{ position: "relative", display: "inline-flex" }}>
      <button
        type="button"
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        className={className}
        onClick={() => setOpen((o) => !o)}
      >
        {text}
      </button>
      {open && (
        <div
          role="menu"
          className={menuClassName}
          style={{ position: "absolute", top: "100%", right: 0, zIndex: 45, ...menuStyle }}
          onClick={() => setOpen(false)}
        >
          {children}
        </div>
      )}
    </span>
  );
}
