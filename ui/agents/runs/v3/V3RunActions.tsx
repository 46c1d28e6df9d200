// What the owner can do with one opened run in the v3 history: rate it (a "no" at once, its note
// when Enter is pressed or the field is left changed), turn it into a test, and export its audit
// as Markdown.
import { ThumbsDown, ThumbsUp } from "lucide-react";
import { useRef, useState } from "react";
import { V3Button } from "../../../shell/v3kit";
import type { AgentRun } from "../records";
import { v3TestName } from "../rules";
import { exportName, type RunsApi } from "../runsApi";

export interface V3RunActionsProps {
  agentId: string;
  run: AgentRun;
  api: RunsApi;
  avisa(text: string): void;
  /** After the run became a test: the page switches to the tests tab. */
  onTestMade(name: string): void;
}

export function V3RunActions({ agentId, run, api, avisa, onTestMade }: V3RunActionsProps) {
  const [rating, setRating] = useState(run.rating);
  const [note, setNote] = useState(run.rating_note);
  // The note last sent: Enter and the blur that may follow it save it once.
  const sentNote = useRef(run.rating_note);

  const rate = (value: "up" | "down") =>
    api.feedback(agentId, run.id, value, null).then(
      () => setRating(value),
      () => avisa("No pude guardar tu calificación"),
    );
  const saveNote = () => {
    const text = note.trim();
    if (text === sentNote.current) return;
    const before = sentNote.current;
    sentNote.current = text;
    api.feedback(agentId, run.id, "down", text === "" ? null : text).then(
      () => avisa("Anoté qué salió mal: lo uso para proponerte mejoras"),
      () => {
        sentNote.current = before;
        avisa("No pude guardar tu calificación");
      },
    );
  };
  const toTest = () => {
    const name = v3TestName(run);
    api.toTest(agentId, run.id, { name }).then(
      () => {
        avisa(`Convertí esta ejecución en la prueba «${name}»`);
        onTestMade(name);
      },
      () => avisa("No pude convertirla en prueba"),
    );
  };
  const exportAudit = () =>
    api.exportRun(agentId, run.id, "md", exportName(run.id, "md", "auditoria-")).then(
      (name) => avisa(`Exporté la auditoría: ${name}`),
      () => avisa("No pude exportar la auditoría"),
    );

  return (
    <div className="cf-row stack">
      <div className="cf-row-t">¿Lo hizo bien?</div>
      <div className="cf-row-ctl">
        <button
          type="button"
          className="cf-btn"
          aria-label="Sí, bien"
          aria-pressed={rating === "up"}
          onClick={() => void rate("up")}
        >
          <ThumbsUp size={14} aria-hidden />
        </button>
        <button
          type="button"
          className="cf-btn"
          aria-label="No, mal"
          aria-pressed={rating === "down"}
          onClick={() => void rate("down")}
        >
          <ThumbsDown size={14} aria-hidden />
        </button>
      </div>
      {rating === "down" && (
        <input
          className="cf-input"
          aria-label="¿Qué salió mal?"
          placeholder="¿Qué salió mal?"
          maxLength={1000}
          value={note}
          onChange={(e) => setNote(e.target.value)}
          onBlur={saveNote}
          onKeyDown={(e) => {
            if (e.key === "Enter") saveNote();
          }}
        />
      )}
      <div className="cf-row-ctl">
        <V3Button t="Convertir en prueba" onClick={toTest} />
        <V3Button t="Exportar auditoría" onClick={() => void exportAudit()} />
      </div>
    </div>
  );
}
