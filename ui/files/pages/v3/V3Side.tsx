// The v3 page's side panels: a file's preview (large picture or its text) and the notes editor.
import { useEffect, useRef, useState } from "react";
import { V3Button } from "../../../shell/v3kit";
import { useBoxQuery } from "../../../shell/kit";
import type { CloudApi } from "../../cloudApi";
import { field, type FileEntry } from "../../entries";
import { V3_TEXT } from "../../kinds";
import { NoteSaver, noteStateText, type NoteSaveState } from "../../noteSaver";
import { v3Size } from "../../sizes";
import { Thumb } from "../shared";

const panel: React.CSSProperties = {
  display: "flex",
  flexDirection: "column",
  gap: 10,
  width: 340,
  flexShrink: 0,
  padding: 16,
  borderLeft: "1px solid var(--tx4)",
  background: "var(--panel)",
  color: "var(--tx1)",
  overflow: "auto",
};

export function V3Preview({
  api,
  entry,
  root,
  agentName,
  onEdit,
  onAsk,
  onClose,
}: {
  api: CloudApi;
  entry: FileEntry;
  root: string;
  agentName: string;
  onEdit(): void;
  onAsk(): void;
  onClose(): void;
}) {
  const isText = V3_TEXT.has(entry.extension);
  const read = useBoxQuery({
    key: ["files", "preview", entry.path],
    source: api,
    enabled: isText,
    read: async () => {
      const answer = await api.read(entry.path);
      const content = answer.ok ? field(answer.value, "content") : null;
      return typeof content === "string" ? content : "No pude leerlo";
    },
  });
  const text = isText ? (read.data ?? null) : null;

  return (
    <aside aria-label="Vista previa" style={panel}>
      <div style={{ display: "flex", justifyContent: "space-between", alignItems: "center" }}>
        <strong style={{ overflowWrap: "anywhere" }}>{entry.name}</strong>
        <V3Button t="Cerrar" onClick={onClose} />
      </div>
      {isText ? (
        <pre
          style={{
            whiteSpace: "pre-wrap",
            fontSize: 13,
            margin: 0,
            maxHeight: 360,
            overflow: "auto",
          }}
        >
          {text ?? "…"}
        </pre>
      ) : (
        <Thumb
          api={api}
          entry={entry}
          root={root}
          design="v3"
          dpi={110}
          className="cf-preview-thumb"
        />
      )}
      <span style={{ color: "var(--tx3)", fontSize: 13 }}>
        {entry.extension.toUpperCase() || "Archivo"} · {v3Size(entry.size)}
        {entry.modified ? ` · ${entry.modified.slice(0, 10)}` : ""}
      </span>
      <div style={{ display: "flex", gap: 8, flexWrap: "wrap" }}>
        {isText && <V3Button t="Editar" onClick={onEdit} />}
        <V3Button t={`Pregúntale a ${agentName}`} tipo="primary" onClick={onAsk} />
      </div>
    </aside>
  );
}

/** The notes editor: saves by itself while the user writes; closing saves what is left. */
export function V3NoteEditor({
  api,
  entry,
  onClose,
}: {
  api: CloudApi;
  entry: FileEntry;
  onClose(): void;
}) {
  const [text, setText] = useState<string | null>(null);
  const [state, setState] = useState<NoteSaveState>({ kind: "idle" });
  const saver = useRef<NoteSaver | null>(null);

  useEffect(() => {
    let live = true;
    void api.read(entry.path).then((answer) => {
      if (!live) return;
      const content = answer.ok ? field(answer.value, "content") : "";
      const initial = typeof content === "string" ? content : "";
      saver.current = new NoteSaver(initial, {
        write: async (value) => (await api.write(entry.path, value)).ok,
        onState: setState,
      });
      setText(initial);
    });
    return () => {
      live = false;
      saver.current?.dispose();
    };
  }, [api, entry.path]);

  const close = async () => {
    await saver.current?.flush();
    onClose();
  };

  return (
    <aside aria-label="Editor" style={{ ...panel, width: 480 }}>
      <div
        style={{ display: "flex", justifyContent: "space-between", alignItems: "center", gap: 8 }}
      >
        <strong style={{ overflowWrap: "anywhere" }}>{entry.name}</strong>
        <span role="status" style={{ color: "var(--tx3)", fontSize: 13 }}>
          {noteStateText(state)}
        </span>
        <V3Button t="Cerrar" onClick={() => void close()} />
      </div>
      <textarea
        aria-label="Texto de la nota"
        className="cf-input"
        style={{ flex: 1, minHeight: 320, fontFamily: "var(--fm, monospace)", resize: "none" }}
        value={text ?? ""}
        disabled={text === null}
        onChange={(event) => {
          setText(event.target.value);
          saver.current?.change(event.target.value);
        }}
        onKeyDown={(event) => {
          if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "s") {
            event.preventDefault();
            void saver.current?.flush();
          }
        }}
      />
    </aside>
  );
}
