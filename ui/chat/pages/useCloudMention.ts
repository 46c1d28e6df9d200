// Times and sends the "@" requests of the v3 input: the root is asked once per page, each mention
// 150 ms after the last keystroke, and an answer that a newer keystroke outdated is dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { apiFetch, boxExchange } from "../../shell/client";
import type { Fetcher } from "../chatApi";
import {
  cloudMentionAt,
  cloudRequest,
  cloudRows,
  firstRoot,
  type CloudMention,
  type CloudRow,
} from "./cloudMention";

export const MENTION_DELAY_MS = 150;

export interface CloudMentionList {
  mention: CloudMention | null;
  /** The list shows: a mention is typed, not dismissed, and the cloud has a root. */
  open: boolean;
  rows: CloudRow[];
  /** Index into the rows, then the extra entries the page adds after them. */
  highlight: number;
  move(step: 1 | -1, entries: number): void;
  /** Escape: the list stays closed until the mention changes. */
  dismiss(): void;
}

async function getJson(request: Fetcher, path: string): Promise<unknown> {
  const reply = await boxExchange(path, { request });
  return reply.ok ? reply.value : null;
}

export function useCloudMention(
  input: string,
  kept: CloudMention | null,
  fetcher: Fetcher = apiFetch,
): CloudMentionList {
  const mention = cloudMentionAt(input, kept);
  const text = mention?.text ?? null;
  const [rows, setRows] = useState<CloudRow[]>([]);
  const [root, setRoot] = useState<string | null | undefined>(undefined);
  const [highlight, setHighlight] = useState(0);
  const [dismissed, setDismissed] = useState<string | null>(null);
  // Kept once the box answered; a call that failed is asked again at the next mention.
  const rootAsked = useRef<Promise<string | null> | null>(null);
  const seq = useRef(0);
  const fetcherRef = useRef(fetcher);
  fetcherRef.current = fetcher;

  const loadRoot = useCallback(() => {
    if (!rootAsked.current) {
      rootAsked.current = (async () => {
        const reply = await boxExchange("files/roots", { request: fetcherRef.current });
        if (!reply.ok) {
          rootAsked.current = null;
          return null;
        }
        const found = firstRoot(reply.value);
        setRoot(found);
        return found;
      })();
    }
    return rootAsked.current;
  }, []);

  useEffect(() => {
    const ticket = ++seq.current;
    if (text === null) {
      setRows([]);
      return undefined;
    }
    if (dismissed !== null && dismissed !== text) setDismissed(null);
    const timer = setTimeout(() => {
      void (async () => {
        const found = await loadRoot();
        if (ticket !== seq.current || found === null) return;
        const answer = await getJson(fetcherRef.current, cloudRequest(found, text));
        if (ticket !== seq.current) return;
        setRows(cloudRows(found, answer));
        setHighlight(0);
      })();
    }, MENTION_DELAY_MS);
    return () => clearTimeout(timer);
    // `dismissed` is read, not watched: a dismissal must not ask the box again.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see the line above
  }, [text, loadRoot]);

  const move = useCallback((step: 1 | -1, entries: number) => {
    if (entries <= 0) return;
    setHighlight((at) => (at + step + entries) % entries);
  }, []);
  const dismiss = useCallback(() => setDismissed(text), [text]);

  const open = text !== null && dismissed !== text && typeof root === "string";
  return { mention, open, rows: open ? rows : [], highlight, move, dismiss };
}
