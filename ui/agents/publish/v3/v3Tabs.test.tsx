// The v3 tabs against the fake box where the walks do not go: a published agent's address, snippet
// and tags; the webhook's fixed failure toasts and its rotation; a connector that does not answer;
// secrets used by agents, a name that replaces one, and an older box's 404.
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
import { readAgentRecord, type AgentRecord } from "../../api";
import { v3PublicationApi } from "../api";
import { V3ConnectorsTab } from "./V3ConnectorsTab";
import { V3KeysTab } from "./V3KeysTab";
import { V3PublishTab } from "./V3PublishTab";

let box: FakeBox;
let toasts: string[];
const avisa = (text: string) => toasts.push(text);
const agent = readAgentRecord({
  id: "tienda",
  name: "Tienda",
  spec: { metadata: { name: "Tienda" }, trigger: { type: "chat" }, graph: [] },
});

beforeEach(async () => {
  box = await signedInBox();
  toasts = [];
  seedAgent(box, { id: "tienda", name: "Tienda", spec: agent.spec as never });
});
afterEach(async () => {
  cleanup();
  await closeBox(box);
});

const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

function publishTab(changed: AgentRecord[] = []) {
  return render(
    <V3PublishTab
      agent={agent}
      avisa={avisa}
      onAgentChanged={(a) => changed.push(a)}
      onOpenApiKeys={() => undefined}
    />,
  );
}

describe("v3 publication and webhook", () => {
  it("shows a published agent's address, its line to paste and its tags", async () => {
    await v3PublicationApi().publish("tienda", {
      slug: "tienda",
      allowed_origins: ["https://tienda.example", "http://b.example:8080"],
      allowed_tools: [],
      rate_per_minute: 15,
      daily_max_messages: 500,
    });
    seedVisitorSession(box, "tienda", { id: "s1" });
    publishTab();
    await untilSettled(() => screen.getByText("Publicado"));
    expect(screen.getByText(`${box.url}/api/v1/public/agents/tienda`)).toBeTruthy();
    expect(
      screen.getByText(
        `<script src="${box.url}/api/v1/public/agents/tienda/widget.js" async></script>`,
      ),
    ).toBeTruthy();
    for (const tag of [
      "Solo desde tienda.example, b.example:8080",
      "15 mensajes por minuto",
      "Sin acceso a Mi Nube",
      "1 conversación",
    ])
      expect(screen.getByText(tag)).toBeTruthy();
  });

  it("says so with its fixed toasts when the box refuses, and rotates without asking again", async () => {
    const changed: AgentRecord[] = [];
    publishTab(changed);
    await untilSettled(() => click("Crear un webhook"));
    box.script("POST", "agents/tienda/webhook", { status: 500, body: { detail: "x" } });
    fireEvent.click(
      within(screen.getByRole("alertdialog")).getByRole("button", { name: "Crearlo" }),
    );
    await untilSettled(() => expect(toasts).toEqual(["No pude crear el webhook"]));
    expect(changed).toEqual([]);

    click("Crear un webhook");
    fireEvent.click(
      within(screen.getByRole("alertdialog")).getByRole("button", { name: "Crearlo" }),
    );
    await untilSettled(() =>
      screen.getByText("Esta es la firma. Guárdala ahora: no se vuelve a mostrar."),
    );
    await untilSettled(() =>
      expect(changed.map((a) => a.spec?.trigger?.type)).toEqual(["webhook"]),
    );
    const first = screen.getByText(/^whsec_/).textContent;
    click("Ya la guardé");
    expect(screen.queryByText(/^whsec_/)).toBeNull();

    click("Rotar la firma");
    await untilSettled(() => expect(toasts.at(-1)).toBe("Roté la firma: la anterior ya no sirve"));
    expect(screen.getByText(/^whsec_/).textContent).not.toBe(first);

    box.script("DELETE", "agents/tienda/webhook", { status: 500 });
    click("Quitar");
    await untilSettled(() => expect(toasts.at(-1)).toBe("No pude quitar el webhook"));
    click("Quitar");
    await untilSettled(() =>
      expect(toasts.at(-1)).toBe("Quité el webhook: ahora solo corre cuando tú lo ejecutes"),
    );
    await untilSettled(() => expect(changed.at(-1)?.spec?.trigger?.type).toBe("chat"));
  });
});

describe("v3 connectors", () => {
  it("adds a connector whose server then falls silent, and says so", async () => {
    render(<V3ConnectorsTab avisa={avisa} features={["mcp_approval"]} />);
    await untilSettled(() => screen.getByText("Todavía no conectas ninguno."));
    fireEvent.change(screen.getByLabelText("Nombre"), { target: { value: "Bodega" } });
    const test = screen.getByRole("button", { name: "Probar conexión" }) as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText("Dirección"), { target: { value: "ftp://x/mcp" } });
    expect(test.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Dirección"), { target: { value: "http://x/mcp" } });
    agentPublicationControls(box).silentMcp = true;
    fireEvent.click(test);
    await untilSettled(() => screen.getByText("No respondió"));
    expect(screen.queryByRole("button", { name: "Agregarlo" })).toBeNull();

    agentPublicationControls(box).silentMcp = false;
    fireEvent.click(test);
    await untilSettled(() => click("Agregarlo"));
    await untilSettled(() => expect(toasts).toEqual(["Agregué bodega: 3 herramientas"]));

    agentPublicationControls(box).silentMcp = true;
    fireEvent.click(await untilSettled(() => screen.getByRole("button", { name: /^bodega/ })));
    click("Sincronizar");
    await untilSettled(() => expect(toasts.at(-1)).toBe("bodega no respondió"));
    expect(
      screen.getByText("No responde. Revisa que el programa esté abierto en su computadora."),
    ).toBeTruthy();
    expect(screen.getByRole("button", { name: /^bodega/ }).textContent).toContain("No responde");
    // Its tools stay as they were registered.
    expect(screen.getAllByRole("row", { name: /^Herramienta / })).toHaveLength(3);
  });
});

describe("v3 secrets", () => {
  const secret = (name: string, used_by: string[]) => ({
    name,
    kind: "Stripe",
    value: "sk_live_x",
    last_used_at: used_by.length > 0 ? new Date().toISOString() : null,
    used_by,
  });

  it("names the agents that use one before it goes, and warns that a name replaces one", async () => {
    const secrets = agentPublicationControls(box).secrets;
    secrets.set("STRIPE_SECRET_KEY", secret("STRIPE_SECRET_KEY", ["Cobros", "Facturas"]));
    secrets.set("LIBRE", secret("LIBRE", []));
    render(<V3KeysTab avisa={avisa} features={["secrets"]} />);
    await untilSettled(() => screen.getByText("LIBRE"));
    expect(
      screen.getByText(/^Stripe · la usó un agente hoy .* · «Cobros», «Facturas»$/),
    ).toBeTruthy();
    expect(screen.getByText("Stripe · sin usar")).toBeTruthy();

    fireEvent.click(screen.getAllByRole("button", { name: "Borrar" })[0]);
    const asked = within(screen.getByRole("alertdialog"));
    expect(asked.getByText("La usan Cobros, Facturas. ¿Borrarla?")).toBeTruthy();
    fireEvent.click(asked.getByRole("button", { name: "No" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();

    click("Stripe");
    await untilSettled(() =>
      screen.getByText("Ya hay una con ese nombre: guardarla la reemplaza."),
    );
    fireEvent.change(screen.getByLabelText("Valor"), { target: { value: "sk_nuevo" } });
    click("Guardar");
    await untilSettled(() => expect(toasts).toEqual(["Reemplacé STRIPE_SECRET_KEY"]));
    expect((screen.getByLabelText("Valor") as HTMLInputElement).value).toBe("");
  });

  it("says a box without them must be updated when the list answers 404", async () => {
    box.script("GET", "agents/secrets", { status: 404, body: { detail: "Not Found" } });
    render(<V3KeysTab avisa={avisa} features={["secrets"]} />);
    await untilSettled(() =>
      expect(toasts).toEqual(["Tu caja todavía no guarda llaves: actualízala"]),
    );
  });
});
