// One data source: its config as JSON, replaced whenever the text is a valid object.
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { isObject, triggerType, type AgentSpec, type JsonObject, type SpecSource } from "./spec";

export interface SourceEditorProps {
  spec: AgentSpec;
  source: SpecSource;
  onConfig(config: JsonObject): void;
  onRemove(): void;
}

export function SourceEditor({ spec, source, onConfig, onRemove }: SourceEditorProps) {
  const [text, setText] = useState(() => JSON.stringify(source.config, null, 2));
  const [error, setError] = useState("");
  const fires = triggerType(spec) === "source_event" && spec.trigger?.source === source.id;

  function edit(value: string) {
    setText(value);
    let parsed: unknown;
    try {
      parsed = JSON.parse(value);
    } catch {
      setError("JSON inválido");
      return;
    }
    if (!isObject(parsed)) {
      setError("Debe ser un objeto JSON");
      return;
    }
    setError("");
    onConfig(parsed);
  }

  const id = `fuente-${source.id}-config`;
  return (
    <section aria-label={`Fuente ${source.id}`} className="space-y-2">
      <h3 className="font-semibold">{source.id}</h3>
      <p className="text-xs opacity-70">{`fuente ${source.type}${fires ? " · dispara el agente" : ""}`}</p>
      <label htmlFor={id} className="block text-xs font-medium">
        config
      </label>
      <textarea
        id={id}
        rows={6}
        value={text}
        onChange={(e) => edit(e.target.value)}
        className="w-full rounded border px-2 py-1 font-mono text-xs bg-transparent"
      />
      {error && (
        <p role="alert" className="text-xs text-vel-danger">
          {error}
        </p>
      )}
      <button type="button" onClick={onRemove} className="text-sm text-vel-danger">
        <Trash2 size={14} aria-hidden className="inline" /> Quitar esta fuente
      </button>
    </section>
  );
}
