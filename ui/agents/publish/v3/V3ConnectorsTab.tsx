// The v3 "Conectores" sub-page: programs whose tools the agents may use. A connector is tried before
// it is added; the selected one is read again, removed, and each of its tools gets an effect (read,
// write, out: one click moves it on) and, where the box can, an approval switch. Every change sends
// the whole policy and refreshes the step catalogue.
import { useState } from "react";
import {
  V3Button,
  V3Card,
  V3ConfirmCard,
  V3ErrorRow,
  V3Explain,
  V3Loading,
  V3Row,
  V3StackRow,
  V3Switch,
  v3DateLabel,
  type V3Confirmation,
} from "../../../shell/v3kit";
import { useBoxQuery, useBusyAction } from "../../../shell/kit";
import { AgentsFetchError } from "../../api";
import { refreshStepCatalogue, v3PublicationApi, type PublicationApi } from "../api";
import type { McpServer } from "../records";
import {
  EFFECT_LABEL,
  asksApproval,
  connectorNameFrom,
  counted,
  isHttpAddress,
  mergedToolPolicy,
  nextEffectChange,
  toolEffect,
} from "../rules";
import { useBoxFeatures } from "./useBoxFeatures";

export interface V3ConnectorsTabProps {
  avisa(text: string): void;
  /** The box's features when the page already has them; read from the agents' usage otherwise. */
  features?: readonly string[];
  api?: PublicationApi;
}

const defaultApi = v3PublicationApi();
const tools = (n: number) => counted(n, "herramienta", "herramientas");

const syncState = (server: McpServer) =>
  server.last_error
    ? "No responde"
    : server.last_sync_at
      ? `Sincronizado ${v3DateLabel(server.last_sync_at)}`
      : "Sin sincronizar";

type Trial =
  | { state: "idle" }
  | { state: "trying" }
  | { state: "found"; count: number }
  | { state: "failed"; text: string };

function AddConnector({
  api,
  avisa,
  onAdded,
}: {
  api: PublicationApi;
  avisa(t: string): void;
  onAdded(): void;
}) {
  const [typed, setTyped] = useState("");
  const [url, setUrl] = useState("");
  const [auth, setAuth] = useState("");
  const [trial, setTrial] = useState<Trial>({ state: "idle" });
  const adding = useBusyAction();
  const name = connectorNameFrom(typed);
  const authHeader = auth.trim() === "" ? undefined : auth;

  const test = async () => {
    setTrial({ state: "trying" });
    try {
      const found = await api.testConnector(url.trim(), authHeader);
      setTrial({ state: "found", count: found.tools.length });
    } catch (failure) {
      const text = failure instanceof AgentsFetchError && failure.detalle ? failure.detalle : "";
      setTrial({ state: "failed", text: text || "No respondió" });
    }
  };
  const add = () =>
    adding.run(async () => {
      try {
        const server = await api.addConnector(name, url.trim(), authHeader ?? null);
        avisa(
          server.last_error
            ? `Agregué ${server.name}, pero no respondió`
            : `Agregué ${server.name}: ${tools(server.tools.length)}`,
        );
        setTyped("");
        setUrl("");
        setAuth("");
        setTrial({ state: "idle" });
        onAdded();
      } catch {
        avisa("No pude agregarlo");
      }
    });

  return (
    <V3Card h="Agregar un conector">
      <V3StackRow>
        <label className="cf-field">
          <span>Nombre</span>
          <input className="cf-input" value={typed} onChange={(e) => setTyped(e.target.value)} />
        </label>
        {name && <span className="cf-mono text-xs">{name}</span>}
        <label className="cf-field">
          <span>Dirección</span>
          <input
            className="cf-input cf-mono"
            placeholder="https://… (servidor MCP)"
            value={url}
            onChange={(e) => {
              setUrl(e.target.value);
              setTrial({ state: "idle" });
            }}
          />
        </label>
        <label className="cf-field">
          <span>Autorización (opcional)</span>
          <input
            type="password"
            autoComplete="off"
            className="cf-input"
            value={auth}
            onChange={(e) => setAuth(e.target.value)}
          />
        </label>
        <div className="flex items-center gap-2">
          <V3Button
            t="Probar conexión"
            disabled={!isHttpAddress(url) || trial.state === "trying"}
            onClick={() => void test()}
          />
          {trial.state === "trying" && <span role="status">Probando…</span>}
          {trial.state === "found" && <span role="status">Encontré {tools(trial.count)}</span>}
          {trial.state === "failed" && <span role="status">{trial.text}</span>}
          {trial.state === "found" && (
            <V3Button
              t="Agregarlo"
              tipo="primary"
              disabled={adding.busy || name.length < 2}
              onClick={() => void add()}
            />
          )}
        </div>
      </V3StackRow>
    </V3Card>
  );
}

function ConnectorDetail({
  server,
  approvals,
  api,
  avisa,
  onChanged,
  onRemoved,
}: {
  server: McpServer;
  approvals: boolean;
  api: PublicationApi;
  avisa(t: string): void;
  onChanged(server: McpServer): void;
  onRemoved(): void;
}) {
  const [asking, setAsking] = useState<V3Confirmation | null>(null);
  const action = useBusyAction();
  const { busy } = action;
  const change = (tool: string, policy: Parameters<typeof mergedToolPolicy>[2]) =>
    action.run(async () => {
      try {
        onChanged(await api.setPolicy(server.id, mergedToolPolicy(server, tool, policy)));
        void refreshStepCatalogue();
      } catch {
        avisa("No pude cambiarlo");
      }
    });
  const sync = () =>
    action.run(async () => {
      try {
        const after = await api.sync(server.id);
        avisa(after.last_error ? `${after.name} no respondió` : `Sincronicé ${after.name}`);
        onChanged(after);
        void refreshStepCatalogue();
      } catch {
        avisa("No pude sincronizarlo");
      }
    });
  const askRemove = () =>
    setAsking({
      t: `¿Quitar ${server.name}?`,
      d: "Los agentes que usan sus herramientas dejarán de poder usarlas. Volver a conectarlo pide otra vez la dirección y la autorización.",
      verbo: "Quitarlo",
      go: async () => {
        try {
          await api.removeConnector(server.id);
        } catch {
          avisa("No pude quitarlo");
          return;
        }
        avisa(`Quité ${server.name}`);
        void refreshStepCatalogue();
        onRemoved();
      },
    });

  return (
    <V3Card
      h={server.name}
      insignia={server.last_error ? { t: "No responde", tono: "mal" } : undefined}
    >
      <V3StackRow>
        <div className="flex gap-2">
          <V3Button t="Sincronizar" disabled={busy} onClick={() => void sync()} />
          <V3Button t="Quitar" tipo="danger" disabled={busy} onClick={askRemove} />
        </div>
        {server.last_error && (
          <p className="rt-aviso mal">
            No responde. Revisa que el programa esté abierto en su computadora.
          </p>
        )}
      </V3StackRow>
      <V3StackRow>
        <table className="w-full text-sm">
          <thead>
            <tr>
              <th className="text-left">HERRAMIENTA</th>
              <th className="text-left">QUÉ HACE</th>
              <th className="text-left">PEDIR APROBACIÓN</th>
            </tr>
          </thead>
          <tbody>
            {server.tools.map((tool) => {
              const policy = server.tool_policy[tool.name] ?? tool.policy;
              return (
                <tr key={tool.name} aria-label={`Herramienta ${tool.name}`}>
                  <td>
                    <span className="cf-mono">{tool.name}</span>
                    {tool.description && (
                      <div className="text-xs opacity-70">{tool.description}</div>
                    )}
                  </td>
                  <td>
                    <button
                      type="button"
                      className="cf-btn"
                      aria-label={`Qué hace ${tool.name}: ${EFFECT_LABEL[toolEffect(policy)]}`}
                      disabled={busy}
                      onClick={() => void change(tool.name, nextEffectChange(policy))}
                    >
                      {EFFECT_LABEL[toolEffect(policy)]}
                    </button>
                  </td>
                  <td>
                    {approvals ? (
                      <V3Switch
                        on={asksApproval(policy)}
                        t={`Pedir aprobación para ${tool.name}`}
                        disabled={busy}
                        onClick={() => void change(tool.name, { approval: !asksApproval(policy) })}
                      />
                    ) : (
                      <span className="text-xs opacity-70">Actualiza tu caja</span>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </V3StackRow>
      <V3Explain>
        Una herramienta de otro programa es una caja negra: nace como «Sale de tu casa» y pidiendo
        aprobación. Relájala solo si conoces el programa.
      </V3Explain>
      <V3ConfirmCard p={asking} onCerrar={() => setAsking(null)} />
    </V3Card>
  );
}

export function V3ConnectorsTab({ avisa, features, api = defaultApi }: V3ConnectorsTabProps) {
  const known = useBoxFeatures(features);
  const [selected, setSelected] = useState<string | null>(null);
  const read = useBoxQuery({
    key: ["agents", "connectors"],
    source: api,
    read: () => api.connectors(),
  });
  const servers = read.data ?? null;
  const failed = read.isError;
  const reload = () => void read.refetch();
  const replace = (server: McpServer) =>
    read.setData((now) => (now ?? []).map((s) => (s.id === server.id ? server : s)));
  const chosen = servers?.find((s) => s.id === selected) ?? null;

  return (
    <div className="space-y-3">
      <V3Card h="Conectores">
        {failed && <V3ErrorRow t="No pude leer tus conectores" onReintentar={reload} />}
        {!failed && servers === null && <V3Loading />}
        {servers?.length === 0 && <V3Explain>Todavía no conectas ninguno.</V3Explain>}
        {servers?.map((server) => (
          <button
            key={server.id}
            type="button"
            className="block w-full text-left"
            aria-pressed={server.id === selected}
            onClick={() => setSelected(server.id)}
          >
            <V3Row
              t={
                <>
                  <span
                    aria-hidden
                    className={`mr-1 inline-block h-2 w-2 rounded-full ${server.last_error ? "bg-red-600" : "bg-green-600"}`}
                  />
                  {server.name}
                </>
              }
              d={`MCP · ${tools(server.tools.length)} · ${syncState(server)}`}
            />
          </button>
        ))}
      </V3Card>
      {chosen && known !== null && (
        <ConnectorDetail
          key={chosen.id}
          server={chosen}
          approvals={known.includes("mcp_approval")}
          api={api}
          avisa={avisa}
          onChanged={replace}
          onRemoved={() => {
            setSelected(null);
            reload();
          }}
        />
      )}
      <AddConnector api={api} avisa={avisa} onAdded={reload} />
    </div>
  );
}
