// One opened run of the classic list: its result, its trace on demand, the rating and the test it
// can become, the audit export and its log.
import { useState } from "react";
import type { AgentRecord } from "../../api";
import type { AgentRun } from "../records";
import { logClock, proposeTestName } from "../rules";
import { exportName, type ExportFormat, type RunsApi } from "../runsApi";
import { RunTrace } from "./RunTrace";

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

export const EXPECT_NOT_EMPTY = { $output: { not_empty: true } };

function testNames(agent: AgentRecord): string[] {
  const tests = agent.spec?.tests;
  return Array.isArray(tests)
    ? tests.flatMap((t) =>
        t && typeof t === "object" && !Array.isArray(t) && typeof t.name === "string"
          ? [t.name]
          : [],
      )
    : [];
}

function Trace({ agentId, run, api }: { agentId: string; run: AgentRun; api: RunsApi }) {
  const [state, setState] = useState<
    | { type: "closed" }
    | { type: "loading" }
    | { type: "shown"; run: AgentRun }
    | { type: "failed"; error: string }
  >({ type: "closed" });
  const load = () => {
    if (state.type === "shown") return setState({ type: "closed" });
    setState({ type: "loading" });
    api.run(agentId, run.id).then(
      (detail) => setState({ type: "shown", run: detail }),
      (error: unknown) => setState({ type: "failed", error: message(error) }),
    );
  };
  return (
    <section>
      <button type="button" className="text-sm font-medium underline" onClick={load}>
        Trazas por nodo
      </button>
      {state.type === "loading" && <p className="text-xs">Cargando trazas…</p>}
      {state.type === "failed" && (
        <p role="alert" className="text-xs text-red-700">
          {state.error}
        </p>
      )}
      {state.type === "shown" && <RunTrace run={state.run} api={api} />}
    </section>
  );
}

function Rating({ agentId, run, api }: { agentId: string; run: AgentRun; api: RunsApi }) {
  const [noting, setNoting] = useState(false);
  const [note, setNote] = useState(run.rating_note);
  const [said, setSaid] = useState("");
  const rate = (rating: "up" | "down", text: string | null) =>
    api.feedback(agentId, run.id, rating, text).then(
      () =>
        setSaid(
          rating === "up"
            ? "Marcada como buena."
            : "Marcada como mala; la nota alimenta «Sugerir mejora».",
        ),
      (error: unknown) => setSaid(message(error)),
    );
  const saveNote = () => {
    const text = note.trim();
    void rate("down", text === "" ? null : text);
  };
  return (
    <section className="space-y-1">
      <p className="text-sm font-medium">¿Salió bien?</p>
      <div className="flex gap-2">
        <button
          type="button"
          className="rounded border px-2 text-sm"
          onClick={() => void rate("up", null)}
        >
          Buena
        </button>
        <button
          type="button"
          className="rounded border px-2 text-sm"
          onClick={() => setNoting(true)}
        >
          Mala
        </button>
      </div>
      {noting && (
        <div className="flex gap-2">
          <input
            className="flex-1 rounded border px-2 py-1 text-sm"
            aria-label="Nota de la valoración"
            maxLength={1000}
            placeholder="¿Qué estuvo mal? (opcional, ayuda a mejorar el prompt)"
            value={note}
            onChange={(e) => setNote(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") saveNote();
            }}
          />
          <button type="button" className="rounded border px-2 text-sm" onClick={saveNote}>
            Guardar
          </button>
        </div>
      )}
      {said && <p className="text-xs">{said}</p>}
    </section>
  );
}

function ToTest({
  agent,
  run,
  api,
  onAdded,
}: {
  agent: AgentRecord;
  run: AgentRun;
  api: RunsApi;
  onAdded?(): void;
}) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const [said, setSaid] = useState("");
  // The names are read from the box each time: the agent record this detail was opened with
  // predates any test added since, and a name proposed twice is refused as taken.
  const start = () => {
    const propose = (taken: string[]) => {
      setName(proposeTestName(run.input_text, taken));
      setOpen(true);
    };
    Promise.resolve()
      .then(() => api.tests(agent.id))
      .then(
        (listing) => propose([...testNames(agent), ...listing.tests.map((test) => test.name)]),
        () => propose(testNames(agent)),
      );
  };
  const add = () => {
    const chosen = name.trim();
    if (chosen === "") return;
    api.toTest(agent.id, run.id, { name: chosen, expect: EXPECT_NOT_EMPTY }).then(
      (version) => {
        setOpen(false);
        setSaid(
          `Prueba «${chosen}» añadida (versión v${version ?? "?"}). Se comprueba que la salida no esté vacía; afina el expect en el YAML.`,
        );
        onAdded?.();
      },
      (error: unknown) => setSaid(message(error)),
    );
  };
  return (
    <section className="space-y-1">
      <button type="button" className="rounded border px-2 text-sm" onClick={start}>
        Convertir en prueba
      </button>
      {open && (
        <div className="flex gap-2">
          <input
            className="flex-1 rounded border px-2 py-1 text-sm"
            aria-label="Nombre de la prueba"
            maxLength={120}
            value={name}
            onChange={(e) => setName(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") add();
            }}
          />
          <button
            type="button"
            className="rounded border px-2 text-sm"
            onClick={add}
            disabled={name.trim() === ""}
          >
            Añadir prueba
          </button>
        </div>
      )}
      {said && <p className="text-xs">{said}</p>}
    </section>
  );
}

function Export({ agentId, run, api }: { agentId: string; run: AgentRun; api: RunsApi }) {
  const [said, setSaid] = useState("");
  const save = (format: ExportFormat) =>
    api.exportRun(agentId, run.id, format, exportName(run.id, format)).then(
      (name) => setSaid(`Descargado ${name}.`),
      (error: unknown) =>
        setSaid(
          `No se pudo exportar (${error instanceof Error && "status" in error ? String(error.status) : "0"})`,
        ),
    );
  return (
    <section className="flex flex-wrap items-center gap-2 text-sm">
      <span>Exportar auditoría:</span>
      <button type="button" className="rounded border px-2" onClick={() => void save("json")}>
        JSON
      </button>
      <button type="button" className="rounded border px-2" onClick={() => void save("md")}>
        Markdown
      </button>
      {said && <span className="text-xs">{said}</span>}
    </section>
  );
}

export interface RunDetailProps {
  agent: AgentRecord;
  run: AgentRun;
  api: RunsApi;
  /** After a test was added: the agent's spec has a new version. */
  onTestAdded?(): void;
}

export function RunDetail({ agent, run, api, onTestAdded }: RunDetailProps) {
  return (
    <div className="space-y-3 border-t p-2">
      {run.output_text && (
        <section>
          <p className="text-sm font-medium">Resultado</p>
          <pre className="whitespace-pre-wrap text-sm">{run.output_text}</pre>
        </section>
      )}
      {run.error && (
        <section>
          <p className="text-sm font-medium">Error</p>
          <pre className="whitespace-pre-wrap text-sm text-red-700">{run.error}</pre>
        </section>
      )}
      <Trace agentId={agent.id} run={run} api={api} />
      {agent.spec && run.trigger !== "test" && <Rating agentId={agent.id} run={run} api={api} />}
      {run.status === "success" && (
        <ToTest agent={agent} run={run} api={api} onAdded={onTestAdded} />
      )}
      <Export agentId={agent.id} run={run} api={api} />
      {run.logs.length > 0 && (
        <section>
          <p className="text-sm font-medium">Logs de ejecución</p>
          <ul className="font-mono text-xs">
            {run.logs.map((line, i) => (
              <li key={i}>
                {logClock(line.ts)} [{line.level}] {line.msg}
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}
