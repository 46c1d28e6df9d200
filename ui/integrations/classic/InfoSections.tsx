// The classic sections "Servidores MCP" and "Webhooks": information only. The servers and webhooks
// of agents are managed in the agents editor, so "Conectar" and the cards do nothing here.
import { useState } from "react";
import { Card, SectionHead, fieldClass, primaryButton } from "./parts";

const SOON = <span className="rounded bg-slate-500/15 px-2 text-xs">Pronto</span>;

const POPULAR_SERVERS = ["GitHub", "Google Drive", "Slack", "PostgreSQL", "Navegador web"];
const WEBHOOK_KINDS = [
  { title: "Webhooks entrantes", text: "Otros sistemas le avisan a tu IA cuando algo pasa." },
  { title: "Webhooks salientes", text: "Tu IA avisa a otros sistemas cuando termina una tarea." },
  { title: "Eventos del calendario", text: "Citas nuevas o cambiadas disparan una acción." },
];

export function McpSection() {
  const [name, setName] = useState("");
  const [url, setUrl] = useState("");
  return (
    <div className="flex flex-col gap-5">
      <SectionHead
        title="Servidores MCP"
        text="Conecta herramientas externas mediante el Model Context Protocol"
      />
      <Card>
        <h3 className="flex items-center gap-2 font-semibold">
          ¿Qué es MCP?
          <span className="rounded bg-emerald-500/20 px-1.5 text-[10px] uppercase">Beta</span>
        </h3>
        <p className="text-sm opacity-70">
          El Model Context Protocol es un estándar abierto para que tu IA use herramientas y datos
          de otros programas a través de servidores que hablan el mismo idioma.
        </p>
      </Card>
      <Card>
        <h3 className="mb-3 font-semibold">Agregar servidor MCP</h3>
        <div className="flex flex-wrap gap-2">
          <label className="flex flex-col gap-1 text-sm">
            Nombre
            <input className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} />
          </label>
          <label className="flex flex-1 flex-col gap-1 text-sm">
            URL del servidor
            <input className={fieldClass} value={url} onChange={(e) => setUrl(e.target.value)} />
          </label>
        </div>
        <button
          type="button"
          className={`${primaryButton} mt-3`}
          disabled={name.trim() === "" || url.trim() === ""}
        >
          Conectar
        </button>
      </Card>
      <Card>
        <p className="text-center text-sm opacity-70">Sin servidores MCP</p>
      </Card>
      <Card>
        <h3 className="mb-2 font-semibold">Servidores populares</h3>
        <ul className="flex flex-col gap-2 text-sm">
          {POPULAR_SERVERS.map((server) => (
            <li key={server} className="flex items-center justify-between">
              {server} {SOON}
            </li>
          ))}
        </ul>
      </Card>
    </div>
  );
}

export function WebhooksSection() {
  return (
    <div className="flex flex-col gap-5">
      <SectionHead title="Webhooks" text="Eventos entrantes y salientes" />
      <div className="grid gap-3 sm:grid-cols-2">
        {WEBHOOK_KINDS.map((kind) => (
          <Card key={kind.title}>
            <h3 className="flex items-center justify-between font-semibold">
              {kind.title} {SOON}
            </h3>
            <p className="text-sm opacity-70">{kind.text}</p>
          </Card>
        ))}
      </div>
    </div>
  );
}
