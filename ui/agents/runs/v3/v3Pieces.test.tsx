import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import {
  agentRunsControls,
  seedRun,
  seedWaitingRun,
} from "../../../../tests/fakebox/routes/agentRuns";
import { seedAgent } from "../../../../tests/fakebox/routes/agents";
import { notificationScene } from "../../../testing/notificationScene";
import { untilSettled } from "../../../testing/untilSettled";

const scene = notificationScene();

const messages = [
  { para: "Ana", texto: "Hola Ana" },
  { para: "Luis", texto: "Hola Luis" },
  { to: "sofia@example.com", mensaje: "Hola Sofía" },
];

/** The v3 pieces from the scene's fresh modules, signed in as Ana, with the toasts written down. */
async function mountApprovals() {
  await scene.signIn("p-ana");
  const { V3Approvals } = await import("./V3Approvals");
  const { v3RunsApi } = await import("../runsApi");
  const toasts: string[] = [];
  const Provider = scene.providerFor("p-ana");
  render(
    <Provider>
      <V3Approvals api={v3RunsApi()} avisa={(t) => toasts.push(t)} />
    </Provider>,
  );
  return toasts;
}

describe("v3 approvals", () => {
  it.each([
    [["approve_exclude"], "«Avisos» quiere mandar 3 mensajes"],
    [[], "«Avisos» espera tu visto bueno"],
  ])("with the box's features %j the card reads %j", async (features, title) => {
    seedAgent(scene.box, { id: "avisos", name: "Avisos" });
    agentRunsControls(scene.box).features = features;
    seedWaitingRun(scene.box, {
      id: "w1",
      agent_id: "avisos",
      waiting_node: "ok",
      pending_input: { motivo: "revisar", mensajes: messages },
    });
    await mountApprovals();
    await untilSettled(() => screen.getByRole("heading", { name: title }));
  });

  it("leaves an item out of the approval and cannot approve with every item left out", async () => {
    seedAgent(scene.box, { id: "avisos", name: "Avisos" });
    seedWaitingRun(scene.box, {
      id: "w1",
      agent_id: "avisos",
      waiting_node: "ok",
      pending_input: { mensajes: messages },
    });
    const toasts = await mountApprovals();
    await untilSettled(() => screen.getByText("Para sofia@example.com"));
    const approve = screen.getByRole("button", { name: "Aprobar y mandar" });
    const leaveOut = () => screen.getAllByRole("button", { name: "No mandar" });
    for (let i = 0; i < 3; i += 1) fireEvent.click(leaveOut()[0]);
    expect(screen.getByRole("heading", { name: "«Avisos» quiere mandar 0 mensajes" })).toBeTruthy();
    expect((approve as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getAllByRole("button", { name: "Incluir" })[1]);
    expect((approve as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(approve);
    await untilSettled(() => expect(toasts).toEqual(["Aprobado: «Avisos» siguió"]));
    expect(scene.box.requests("POST", "agents/avisos/runs/w1/approve")[0].body).toEqual({
      approved: true,
      exclude: [0, 2],
    });
    await untilSettled(() => screen.getByText("Nada esperando tu aprobación."));
  });

  it("lists up to five approvals that expired, by a reason that mentions it", async () => {
    seedAgent(scene.box, { id: "avisos", name: "Avisos" });
    for (let i = 0; i < 7; i += 1)
      seedRun(scene.box, {
        id: `c${i}`,
        agent_id: "avisos",
        status: "cancelled",
        cancel_reason: i === 6 ? "detenido" : "aprobación vencida tras 72 h",
      });
    await mountApprovals();
    await untilSettled(() =>
      expect(screen.getAllByText("«Avisos» esperaba tu aprobación")).toHaveLength(5),
    );
  });
});

describe("v3 run actions", () => {
  it("rates down at once with a null note, then saves the note on Enter once", async () => {
    seedAgent(scene.box, {
      id: "avisos",
      name: "Avisos",
      spec: { metadata: { name: "Avisos" }, graph: [] },
    });
    seedRun(scene.box, { id: "r1", agent_id: "avisos", started_at: "2026-03-02T09:05:00Z" });
    await scene.signIn("p-ana");
    const { V3RunActions } = await import("./V3RunActions");
    const { v3RunsApi } = await import("../runsApi");
    const api = v3RunsApi();
    const toasts: string[] = [];
    const made: string[] = [];
    render(
      <V3RunActions
        agentId="avisos"
        run={await api.run("avisos", "r1")}
        api={api}
        avisa={(t) => toasts.push(t)}
        onTestMade={(name) => made.push(name)}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "No, mal" }));
    const note = await untilSettled(() => screen.getByRole("textbox", { name: "¿Qué salió mal?" }));
    fireEvent.change(note, { target: { value: "Muy largo" } });
    fireEvent.keyDown(note, { key: "Enter" });
    fireEvent.blur(note);
    await untilSettled(() =>
      expect(toasts).toEqual(["Anoté qué salió mal: lo uso para proponerte mejoras"]),
    );
    expect(scene.box.requests("POST", "agents/avisos/runs/r1/feedback").map((r) => r.body)).toEqual(
      [
        { rating: "down", note: null },
        { rating: "down", note: "Muy largo" },
      ],
    );

    fireEvent.click(screen.getByRole("button", { name: "Convertir en prueba" }));
    await untilSettled(() => expect(made).toHaveLength(1));
    expect(made[0]).toMatch(/^Ejecución del /);
    expect(toasts[1]).toBe(`Convertí esta ejecución en la prueba «${made[0]}»`);
  });
});
