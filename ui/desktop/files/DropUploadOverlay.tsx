// The classic chat page's answer to files dropped on the window or handed to the program: each
// goes to the user's cloud with a card of its own that shows how far it went.
import { useEffect, useRef, useState } from "react";
import { isDesktopHost } from "../../platform";
import { onFileIntent, PAGE_EVENTS } from "../bridge/bridges";
import type { FileIntent } from "../bridge/fileIntent";
import { uploadLocalFile } from "./upload";

export const DONE_CARD_MS = 4000;
export const FAILED_CARD_MS = 8000;

type Card =
  | { id: number; name: string; phase: "reading" }
  | { id: number; name: string; phase: "sending"; percent: number }
  | { id: number; name: string; phase: "done" }
  | { id: number; name: string; phase: "failed"; message: string };

export interface DropUploadOverlayProps {
  upload?: typeof uploadLocalFile;
}

export function DropUploadOverlay({ upload = uploadLocalFile }: DropUploadOverlayProps) {
  const [over, setOver] = useState(false);
  const [cards, setCards] = useState<Card[]>([]);
  const nextId = useRef(0);
  const timers = useRef(new Map<number, number>());
  const uploadRef = useRef(upload);
  uploadRef.current = upload;

  useEffect(() => {
    if (!isDesktopHost()) return;
    const running = timers.current;
    const change = (id: number, card: Card | null) =>
      setCards((all) =>
        card ? all.map((c) => (c.id === id ? card : c)) : all.filter((c) => c.id !== id),
      );
    const later = (id: number, ms: number) => {
      running.set(
        id,
        window.setTimeout(() => {
          running.delete(id);
          change(id, null);
        }, ms),
      );
    };
    const start = (intent: FileIntent) => {
      nextId.current += 1;
      const id = nextId.current;
      const name = intent.name || "archivo";
      setCards((all) => [...all, { id, name, phase: "reading" }]);
      uploadRef
        .current(intent.path, name, (fraction) =>
          change(id, { id, name, phase: "sending", percent: Math.round(fraction * 100) }),
        )
        .then(
          () => {
            change(id, { id, name, phase: "done" });
            later(id, DONE_CARD_MS);
          },
          (error: unknown) => {
            const message = error instanceof Error && error.message ? error.message : "";
            change(id, { id, name, phase: "failed", message: message || "No se pudo subir" });
            later(id, FAILED_CARD_MS);
          },
        );
    };
    const onOver = (event: Event) =>
      setOver((event as CustomEvent<{ over?: unknown }>).detail?.over === true);
    window.addEventListener(PAGE_EVENTS.orbDragOver, onOver);
    const stop = onFileIntent(start);
    return () => {
      stop();
      window.removeEventListener(PAGE_EVENTS.orbDragOver, onOver);
      running.forEach((timer) => window.clearTimeout(timer));
      running.clear();
    };
  }, []);

  const dismiss = (id: number) => {
    window.clearTimeout(timers.current.get(id));
    timers.current.delete(id);
    setCards((all) => all.filter((c) => c.id !== id));
  };

  return (
    <>
      {over && (
        <div
          className="pointer-events-none fixed inset-0 z-50 flex items-center justify-center bg-black/50 text-xl font-semibold text-white"
          role="presentation"
        >
          Suelta para subir a tu nube
        </div>
      )}
      {cards.length > 0 && (
        <ul className="fixed bottom-4 right-4 z-50 flex w-80 flex-col gap-2" aria-label="Subidas">
          {cards.map((card) => (
            <li
              key={card.id}
              className="rounded-lg bg-neutral-900/95 p-3 text-sm text-white shadow-lg"
              aria-label={card.name}
            >
              <div className="flex items-center justify-between gap-2">
                <span className="truncate font-medium">{card.name}</span>
                <button
                  type="button"
                  className="text-xs text-neutral-300 hover:text-white"
                  onClick={() => dismiss(card.id)}
                >
                  Descartar
                </button>
              </div>
              <p className="mt-1 text-neutral-300">{cardText(card)}</p>
              {(card.phase === "reading" || card.phase === "sending") && (
                <div className="mt-2 h-1 overflow-hidden rounded bg-white/10">
                  <div
                    className="h-full bg-sky-400"
                    role="progressbar"
                    aria-valuenow={card.phase === "reading" ? 8 : card.percent}
                    style={{ width: `${card.phase === "reading" ? 8 : card.percent}%` }}
                  />
                </div>
              )}
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function cardText(card: Card): string {
  switch (card.phase) {
    case "reading":
      return "Preparando…";
    case "sending":
      return `Subiendo… ${card.percent}%`;
    case "done":
      return "Guardado en Mi Nube";
    case "failed":
      return card.message;
  }
}
