import { useEffect, useRef, useState } from "react";
import { openExternal } from "../../desktop";
import {
  cardDelay,
  cardTexts,
  fetchLinkPreview,
  linkIconUrl,
  type LinkArtifact,
  type LinkPreview,
} from "./links";

export interface LinkCardProps {
  link: LinkArtifact;
  /** The card's place in the list, which staggers its appearance. */
  index: number;
}

/** One page the assistant consulted or opened; a click opens it in the system's browser. */
export function LinkCard({ link, index }: LinkCardProps) {
  const [shown, setShown] = useState(index === 0);
  const [preview, setPreview] = useState<LinkPreview | null>(null);
  const [imageFailed, setImageFailed] = useState(false);
  const [iconFailed, setIconFailed] = useState(false);
  // One question per URL, also when the effect runs twice for the same card.
  const asked = useRef<{ url: string; answer: Promise<LinkPreview | null> } | null>(null);

  useEffect(() => {
    const delay = cardDelay(index);
    if (delay === 0) {
      setShown(true);
      return;
    }
    const timer = window.setTimeout(() => setShown(true), delay);
    return () => window.clearTimeout(timer);
  }, [index]);

  useEffect(() => {
    if (asked.current?.url !== link.url) {
      asked.current = { url: link.url, answer: fetchLinkPreview(link.url) };
    }
    let current = true;
    void asked.current.answer.then((answer) => {
      if (current) setPreview(answer);
    });
    return () => {
      current = false;
    };
  }, [link.url]);

  const { title, description, badge } = cardTexts(link, preview);
  const icon = linkIconUrl(link.domain);
  return (
    <button
      type="button"
      onClick={() => openExternal(link.url)}
      style={{ visibility: shown ? "visible" : "hidden" }}
      className="flex w-full gap-3 rounded-xl border border-zinc-200 bg-white p-3 text-left text-sm transition-opacity hover:bg-zinc-50 dark:border-zinc-700 dark:bg-zinc-900 dark:hover:bg-zinc-800"
    >
      {preview?.image && !imageFailed && (
        <img
          src={preview.image}
          alt=""
          onError={() => setImageFailed(true)}
          className="h-14 w-20 shrink-0 rounded object-cover"
        />
      )}
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-1.5 text-xs text-zinc-500">
          {icon && !iconFailed && (
            <img src={icon} alt="" width={16} height={16} onError={() => setIconFailed(true)} />
          )}
          <span className="truncate">{link.domain}</span>
          <span className="ml-auto rounded bg-zinc-100 px-1.5 text-[10px] uppercase dark:bg-zinc-800">
            {badge}
          </span>
        </span>
        <span className="mt-0.5 block truncate font-medium">{title}</span>
        {description && (
          <span className="line-clamp-2 block text-xs text-zinc-500">{description}</span>
        )}
      </span>
    </button>
  );
}
