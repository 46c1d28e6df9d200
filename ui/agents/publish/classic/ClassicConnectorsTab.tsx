// The classic "Conectores" tab: MCP tool servers whose tools become steps. A new connector is tried
// and registered; each one can be read again, switched off, have its tools' policy changed and be
// removed. The list is read again every minute, and every change refreshes the step catalogue.
import { RefreshCw } from "lucide-react";
import { useState } from "react";
import { ConfirmDialog } from "../../../shell/dialogs";
import { useBusyAction } from "../../../shell/kit";
import { runStartText } from "../../runs/rules";
import { usePoll } from "../../runs/usePoll";
import { classicPublicationApi, refreshStepCatalogue, type PublicationApi } from "../api";
import type { McpServer, McpTestResult, ToolPolicy } from "../records";
import { CONNECTOR_NAME_TEXT, isConnectorName, mergedToolPolicy, policyRelaxed } from "../rules";
import { button, failureOf, field } from "./PublicationForm";

export const CONNECTORS_EVERY_MS = 60_000;

export interface ClassicConnectorsTabProps {
  api?: PublicationApi;
}

const defaultApi = classicPublicationApi();

const FLAGS: { flag: keyof ToolPolicy & string; label: string; help: string }[] = [
  {
    flag: "effect",
    label: "Efecto",
    help: "Actúa afuera (envía, publica, borra). Con efecto, un run contaminado exige aprobación.",
  },
  {
    flag: "taint_source",
    label: "Terceros",
    help: "Devuelve contenido que no es tuyo (contamina el run).",
  },
  { flag: "writes", label: "Escribe", help: "Modifica datos." },
];

export function testLine(result: McpTestResult): string {
  const protocol = result.protocol ? `, protocolo ${result.protocol}` : "";
  const names = result.tools.length > 0 ? result.tools.join(", ") : "ninguna";
  return `Conecta (${result.server_name ?? "servidor"}${protocol}): ${result.tools.length} tool(s): ${names}`;
}

function NewConnector({ api, onAdded }: { api: PublicationApi; onAdded(): void }) {
  const [name, setName] = useState("");
  const [url, setUrl] = useState("");
  const [auth, setAuth] = useState("");
  const [nameError, setNameError] = useState("");
  const [line, setLine] = useState("");
  const action = useBusyAction(failureOf);
  const { busy } = action;
  const failure = action.failure ?? "";
  const act = (work: () => Promise<void>) =>
    action.run(async () => {
      await work();
    });
  const authOrNull = () => (auth.trim() === "" ? null : auth);
  const test = () =>
    act(async () => {
      setLine("");
      setLine(testLine(await api.testConnector(url.trim(), authOrNull())));
    });
  const add = () => {
    if (!isConnectorName(name.trim())) {
      setNameError(CONNECTOR_NAME_TEXT);
      return;
    }
    setNameError("");
    void act(async () => {
      await api.addConnector(name.trim(), url.trim(), authOrNull());
      // The authorization is kept by the box, encrypted; the form forgets it.
      setName("");
      setUrl("");
      setAuth("");
      setLine("");
      onAdded();
    });
  };
  return (
    <section aria-label="Nuevo conector" className="space-y-2 rounded border p-3">
      <h3 className="font-medium">Nuevo conector</h3>
      <label className="block text-sm">
        Nombre
        <input
          className={field}
          placeholder="inventario"
          value={name}
          onChange={(e) => setName(e.target.value)}
          aria-invalid={nameError !== "" || undefined}
        />
      </label>
      {nameError && <p className="text-xs text-red-700">{nameError}</p>}
      <label className="block text-sm">
        URL del servidor MCP (HTTP)
        <input
          className={field}
          placeholder="https://herramientas.miempresa.example/mcp"
          value={url}
          onChange={(e) => setUrl(e.target.value)}
        />
      </label>
      <label className="block text-sm">
        Cabecera Authorization (opcional, se guarda cifrada)
        <input
          type="password"
          autoComplete="off"
          className={field}
          placeholder="Bearer …"
          value={auth}
          onChange={(e) => setAuth(e.target.value)}
        />
      </label>
      <p className="text-xs opacity-70">
        No se aceptan URLs de la propia caja (API, Redis, Postgres, modelo…) ni redirecciones;
        timeout 30 s; respuesta máxima 1 MB.
      </p>
      <div className="flex gap-2">
        <button type="button" className={button} disabled={busy} onClick={() => void test()}>
          Probar conexión
        </button>
        <button type="button" className={button} disabled={busy} onClick={add}>
          Dar de alta
        </button>
      </div>
      {line && (
        <p role="status" className="text-sm">
          {line}
        </p>
      )}
      {failure && (
        <p role="alert" className="text-sm text-red-700">
          {failure}
        </p>
      )}
    </section>
  );
}

function Connector({
  server,
  api,
  onChanged,
}: {
  server: McpServer;
  api: PublicationApi;
  onChanged(): void;
}) {
  const [asking, setAsking] = useState(false);
  // A change, even a refused one, may have moved the connector's tools: both are read again.
  const action = useBusyAction(failureOf, {
    after: () => {
      void refreshStepCatalogue();
      onChanged();
    },
  });
  const { busy } = action;
  const failure = action.failure ?? "";
  const act = (work: () => Promise<unknown>) => action.run(async () => void (await work()));
  const count = server.tools.length;
  return (
    <li aria-label={`Conector ${server.name}`} className="space-y-2 rounded border p-3">
      <div className="flex flex-wrap items-center gap-2">
        <strong>{server.name}</strong>
        <span className="text-xs">{server.enabled ? "activo" : "apagado"}</span>
        <span className="flex-1" />
        <button
          type="button"
          className={button}
          aria-label="Volver a leer las tools del servidor"
          title="Volver a leer las tools del servidor"
          disabled={busy}
          onClick={() => void act(() => api.sync(server.id))}
        >
          <RefreshCw aria-hidden size={14} />
        </button>
        <button
          type="button"
          className={button}
          disabled={busy}
          onClick={() => void act(() => api.setEnabled(server.id, !server.enabled))}
        >
          {server.enabled ? "Apagar" : "Encender"}
        </button>
        <button type="button" className={button} disabled={busy} onClick={() => setAsking(true)}>
          Quitar
        </button>
      </div>
      <p className="break-all text-sm">
        {server.url}
        {server.has_auth && " · con autenticación"}
      </p>
      <p className="text-xs opacity-70">
        {server.last_sync_at
          ? `sincronizado ${runStartText(server.last_sync_at)}`
          : "sin sincronizar"}{" "}
        · {count} tool(s)
      </p>
      {server.last_error && (
        <p className="text-sm text-red-700">
          Última sincronización falló: {server.last_error}. Las tools siguen registradas y fallarán
          al ejecutarse hasta que el servidor responda.
        </p>
      )}
      {(server.warning || policyRelaxed(server)) && (
        <p className="text-sm text-amber-800">
          {server.warning}
          {policyRelaxed(server) &&
            " Has relajado la política de alguna tool: el validador ya no la trata como caja negra."}
        </p>
      )}
      {failure && (
        <p role="alert" className="text-sm text-red-700">
          {failure}
        </p>
      )}
      {count > 0 && (
        <table className="w-full text-sm">
          <thead>
            <tr>
              <th className="text-left">Tool</th>
              {FLAGS.map((f) => (
                <th key={f.flag} title={f.help}>
                  {f.label}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {server.tools.map((tool) => {
              const policy = server.tool_policy[tool.name] ?? tool.policy;
              return (
                <tr key={tool.name}>
                  <td>
                    <code>{tool.registered_as || tool.name}</code>
                    <div className="text-xs opacity-70">
                      {tool.description}
                      {!tool.registered && " · no registrada"}
                    </div>
                  </td>
                  {FLAGS.map((f) => (
                    <td key={f.flag} className="text-center">
                      <input
                        type="checkbox"
                        aria-label={`${f.label} de ${tool.name}`}
                        title={f.help}
                        checked={policy[f.flag] === true}
                        disabled={busy}
                        onChange={(e) =>
                          void act(() =>
                            api.setPolicy(
                              server.id,
                              mergedToolPolicy(server, tool.name, { [f.flag]: e.target.checked }),
                            ),
                          )
                        }
                      />
                    </td>
                  ))}
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      <ConfirmDialog
        isOpen={asking}
        onClose={() => setAsking(false)}
        onConfirm={() => {
          setAsking(false);
          void act(() => api.removeConnector(server.id));
        }}
        title={`Quitar ${server.name}`}
        message="Se quita el conector y sus tools desaparecen de los grafos."
        confirmLabel="Sí, quitar"
        cancelLabel="Cancelar"
      />
    </li>
  );
}

export function ClassicConnectorsTab({ api = defaultApi }: ClassicConnectorsTabProps) {
  const polled = usePoll(["connectors"], () => api.connectors(), CONNECTORS_EVERY_MS, api);
  const changed = () => {
    void refreshStepCatalogue();
    polled.reload();
  };
  return (
    <div className="space-y-3">
      <h2 className="font-semibold">Conectores MCP</h2>
      <p className="text-sm">
        Servidores de herramientas externos (protocolo MCP por HTTP). La URL queda fijada; sus tools
        aparecen como pasos <code>tool.mcp.&lt;conector&gt;.&lt;tool&gt;</code> y nacen con política
        conservadora.
      </p>
      <NewConnector api={api} onAdded={changed} />
      {polled.error && (
        <p role="alert" className="text-sm text-red-700">
          {polled.error}
        </p>
      )}
      <ul className="space-y-2">
        {(polled.data ?? []).map((server) => (
          <Connector key={server.id} server={server} api={api} onChanged={polled.reload} />
        ))}
      </ul>
    </div>
  );
}
