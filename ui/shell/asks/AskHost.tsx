import { useId, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { ConfirmDialog, ModalDialog } from "../dialogs";
import { useModalFocus } from "../focus";
import { V3ConfirmCard, type V3Confirmation } from "../v3kit";
import { currentAsk, settle, watchAsks, type Ask } from "./asks";

const answered = new WeakSet<Ask>();

/** Answers a question once: the card's own close after "go" must not answer it a second time. */
function finish(ask: Ask, value: boolean | string | null) {
  if (answered.has(ask)) return;
  answered.add(ask);
  if (ask.kind === "confirm") ask.answer(value === true);
  else if (ask.kind === "text") ask.answer(typeof value === "string" ? value : null);
  else ask.answer();
  settle(ask);
}

/** Draws the question waiting, in the design on screen; one host per window. */
export function AskHost({ v3 }: { v3: boolean }) {
  const ask = useSyncExternalStore(watchAsks, currentAsk);
  if (!ask) return null;
  return v3 ? <V3Ask key={keyOf(ask)} ask={ask} /> : <ClassicAsk key={keyOf(ask)} ask={ask} />;
}

const keys = new WeakMap<Ask, number>();
let lastKey = 0;
function keyOf(ask: Ask): number {
  let key = keys.get(ask);
  if (key === undefined) {
    lastKey += 1;
    key = lastKey;
    keys.set(ask, key);
  }
  return key;
}

function ClassicAsk({ ask }: { ask: Ask }) {
  const [text, setText] = useState("");
  const fieldId = useId();
  if (ask.kind === "notice") {
    return (
      <ModalDialog
        isOpen
        onClose={() => finish(ask, null)}
        size="sm"
        role="alertdialog"
        title={ask.q.t}
        footer={
          <button
            type="button"
            className="vel-modal-btn vel-modal-btn-primary"
            data-autofocus
            onClick={() => finish(ask, null)}
          >
            Entendido
          </button>
        }
      >
        {ask.q.d && <p className="vel-modal-alert-message">{ask.q.d}</p>}
      </ModalDialog>
    );
  }
  const go = () => finish(ask, ask.kind === "text" ? text : true);
  return (
    <ConfirmDialog
      isOpen
      onClose={() => finish(ask, ask.kind === "text" ? null : false)}
      onConfirm={go}
      title={ask.q.t}
      message={ask.q.d}
      confirmLabel={ask.q.verbo}
      variant={ask.q.peligro ? "danger" : "primary"}
      iconVariant={ask.q.peligro ? "danger" : "info"}
      confirmDisabled={ask.kind === "text" && text.trim() === ""}
    >
      {ask.kind === "text" && (
        <label htmlFor={fieldId} className="vel-ask-field">
          <span>{ask.q.campo}</span>
          <input
            id={fieldId}
            autoFocus
            value={text}
            autoComplete={ask.q.autocompletar ?? "off"}
            spellCheck={false}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== "Enter" || text.trim() === "") return;
              event.preventDefault();
              go();
            }}
          />
        </label>
      )}
    </ConfirmDialog>
  );
}

function V3Ask({ ask }: { ask: Ask }) {
  const titleId = useId();
  const card = useMemo<V3Confirmation | null>(() => {
    if (ask.kind === "confirm") return { ...ask.q, go: () => finish(ask, true) };
    if (ask.kind === "text") {
      const { campo, autocompletar, ...q } = ask.q;
      return {
        ...q,
        campos: [{ k: "valor", t: campo, autocompletar }],
        go: (values) => finish(ask, values.valor ?? ""),
      };
    }
    return null;
  }, [ask]);
  const notice = useRef<HTMLDivElement>(null);
  useModalFocus(notice, {
    open: card === null,
    onClose: () => finish(ask, null),
    initial: "first",
  });
  if (card) return <V3ConfirmCard p={card} onCerrar={() => finish(ask, null)} />;
  return (
    <div
      className="cf-confirm-backdrop"
      onClick={(event) => event.target === event.currentTarget && finish(ask, null)}
    >
      <div
        ref={notice}
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className="cf-confirm"
      >
        <h2 id={titleId} className="cf-confirm-t fd">
          {ask.q.t}
        </h2>
        {ask.q.d && <p className="cf-confirm-d">{ask.q.d}</p>}
        <div className="cf-confirm-actions">
          <button type="button" className="cf-btn" onClick={() => finish(ask, null)}>
            Entendido
          </button>
        </div>
      </div>
    </div>
  );
}
