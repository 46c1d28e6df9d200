// The classic publication and connector tabs against the fake box: editing and pausing a
// publication, a refusal with the box's issues, visitor conversations, a partial answer; connectors
// refused by name, a failed sync, and a policy change that sends the whole policy.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../../../tests/fakebox";
import {
  agentPublicationControls,
  seedVisitorSession,
} from "../../../../tests/fakebox/routes/agentPublication";
import { seedAgent } from "../../../../tests/fakebox/routes/agents";
import { closeBox, signedInBox } from "../../../testing/signedInBox";
import { untilSettled } from "../../../testing/untilSettled";
import { queryClient } from "../../../shell/kit";
import { readAgentRecord } from "../../api";
import { classicPublicationApi } from "../api";
import { CONNECTOR_NAME_TEXT } from "../rules";
import { ClassicConnectorsTab } from "./ClassicConnectorsTab";
import { ClassicPublishTab } from "./ClassicPublishTab";

let box: FakeBox;
const api = classicPublicationApi();
const agent = readAgentRecord({
  id: "tienda",
  name: "Tienda",
  spec: { metadata: { name: "Tienda" }, trigger: { type: "chat" }, graph: [] },
});

beforeEach(async () => {
  box = await signedInBox();
  seedAgent(box, { id: "tienda", name: "Tienda", spec: agent.spec as never });
});
afterEach(async () => {
  cleanup();
  await closeBox(box);
});

const fields = {
  slug: "tienda",
  allowed_origins: [],
  allowed_tools: [],
  rate_per_minute: 20,
  daily_max_messages: 500,
};
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

describe("the classic publication", () => {
  it("pauses, edits with the box's issues shown on a refusal, then saves", async () => {
    await api.publish("tienda", fields);
    render(<ClassicPublishTab agent={agent} nodeTypes={[]} />);
    await untilSettled(() => screen.getByText("activa"));
    expect(screen.getByText("Orígenes: ninguno (solo servidores con llave)")).toBeTruthy();
    expect(screen.getByText("Herramientas: ninguna")).toBeTruthy();

    click("Pausar");
    await untilSettled(() => screen.getByText("pausada"));
    expect(box.requests("PUT", "agents/tienda/publication")[0].body).toEqual({ is_active: false });

    click("Editar");
    fireEvent.change(screen.getByLabelText("Tope de mensajes por día"), {
      target: { value: "900" },
    });
    box.script("PUT", "agents/tienda/publication", {
      status: 422,
      body: {
        detail: {
          message: "Datos inválidos",
          issues: [
            { code: "a", message: "uno" },
            { code: "b", message: "dos" },
          ],
        },
      },
    });
    click("Guardar cambios");
    await untilSettled(() => screen.getByText("Datos inválidos: uno; dos"));
    click("Guardar cambios");
    await untilSettled(() => screen.getByText("Cambios guardados."));
    await untilSettled(() => screen.getByText("Límites: 20 por minuto · 900 por día"));
  });

  it("lists the visitors' conversations, each opening its messages", async () => {
    await api.publish("tienda", fields);
    seedVisitorSession(box, "tienda", {
      id: "s1",
      messages: [
        { role: "user", content: "<b>¿Tienen envíos?</b>" },
        { role: "assistant", content: "Sí, a todo el país." },
      ],
    });
    render(<ClassicPublishTab agent={agent} nodeTypes={[]} />);
    await untilSettled(() => click("Conversaciones (ver)"));
    const entry = await untilSettled(() => screen.getByRole("button", { name: /2 mensajes/ }));
    fireEvent.click(entry);
    // A visitor's text is text, never markup.
    expect(screen.getByText(/^: <b>¿Tienen envíos\?<\/b>$/)).toBeTruthy();
    expect(screen.getAllByText("Visitante")).toHaveLength(1);
    expect(screen.getAllByText("Agente")).toHaveLength(1);
    expect(box.requests("GET", "agents/tienda/publication/sessions")[0].query).toEqual({
      limit: "20",
    });
    click("Conversaciones (ocultar)");
    agentPublicationControls(box).publications.get("tienda")?.sessions.splice(0);
    click("Conversaciones (ver)");
    await untilSettled(() => screen.getByText("Todavía nadie ha escrito."));
  });

  it("shows a publication without keys or usage with empty lists and zeros", async () => {
    box.script("GET", "agents/tienda/publication", {
      body: { slug: "tienda", is_active: true, chat_path: "/c" },
    });
    render(<ClassicPublishTab agent={agent} nodeTypes={[]} />);
    await untilSettled(() => screen.getByText("Sin llaves todavía: crea una para el widget."));
    expect(screen.getByText("0 / 0")).toBeTruthy();
  });

  it("shows a failure other than 404 as its message, and nothing for an agent that is not a chat", async () => {
    box.script("GET", "agents/tienda/publication", { status: 500, body: { detail: "caída" } });
    render(<ClassicPublishTab agent={agent} nodeTypes={[]} />);
    await untilSettled(() => screen.getByText("caída"));
    cleanup();
    const scheduled = readAgentRecord({ id: "x", name: "x", spec: { graph: [] } });
    const { container } = render(<ClassicPublishTab agent={scheduled} nodeTypes={[]} />);
    expect(container.textContent).toBe("");
    expect(box.requests("GET", "agents/x/publication")).toHaveLength(0);
  });
});

describe("the classic connectors", () => {
  it("refuses a bad name without sending, and sends a whole policy for one box unticked", async () => {
    queryClient.setQueryData(["agents", "node-types"], []);
    render(<ClassicConnectorsTab />);
    const form = within(screen.getByRole("region", { name: "Nuevo conector" }));
    fireEvent.change(form.getByPlaceholderText("inventario"), { target: { value: "1-malo" } });
    fireEvent.change(form.getByPlaceholderText(/\/mcp$/), {
      target: { value: "http://10.0.0.2/mcp" },
    });
    fireEvent.click(form.getByRole("button", { name: "Dar de alta" }));
    expect(form.getByText(CONNECTOR_NAME_TEXT)).toBeTruthy();
    expect(box.requests("POST", "agents/mcp")).toHaveLength(0);

    fireEvent.click(form.getByRole("button", { name: "Probar conexión" }));
    await untilSettled(() =>
      form.getByText(
        "Conecta (Inventario Demo, protocolo 2025-03-26): 3 tool(s): buscar_cliente, crear_factura, enviar_correo",
      ),
    );
    fireEvent.change(form.getByPlaceholderText("inventario"), { target: { value: "inventario" } });
    fireEvent.click(form.getByRole("button", { name: "Dar de alta" }));
    const item = within(
      await untilSettled(() => screen.getByRole("listitem", { name: "Conector inventario" })),
    );
    expect(box.requests("POST", "agents/mcp")[0].body).toEqual({
      name: "inventario",
      url: "http://10.0.0.2/mcp",
      auth_header: null,
    });
    expect(item.queryByText(/Has relajado/)).toBeNull();

    fireEvent.click(item.getByLabelText("Terceros de crear_factura"));
    await untilSettled(() => item.getByText(/Has relajado la política de alguna tool/));
    const sent = box.requests("PUT", "agents/mcp/mcp-1")[0].body as {
      tool_policy: Record<string, Record<string, boolean>>;
    };
    expect(sent.tool_policy.crear_factura.taint_source).toBe(false);
    expect(sent.tool_policy.buscar_cliente.taint_source).toBe(true);
    expect(Object.keys(sent.tool_policy)).toHaveLength(3);
    // The editor's step catalogue is read again the next time it is used.
    expect(queryClient.getQueryState(["agents", "node-types"])?.isInvalidated).toBe(true);

    agentPublicationControls(box).silentMcp = true;
    fireEvent.click(item.getByRole("button", { name: "Volver a leer las tools del servidor" }));
    await untilSettled(() =>
      item.getByText(/^Última sincronización falló: El servidor no respondió/),
    );
    expect(item.getAllByRole("row")).toHaveLength(4);
  });
});
