import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { AgentsApiError, readAgentRecord } from "../../api";
import { readRun, readTestsListing, type AgentRun } from "../records";
import type { RunsApi } from "../runsApi";
import { untilSettled } from "../../../testing/untilSettled";
import { RunDetail } from "./RunDetail";
import { TestsView } from "./TestsView";

afterEach(cleanup);

const agent = readAgentRecord({
  id: "a",
  name: "Avisos",
  spec: { metadata: { name: "Avisos" }, graph: [] },
});

const stub = (methods: Partial<Record<keyof RunsApi, unknown>>) => methods as unknown as RunsApi;

describe("failures in the classic pieces", () => {
  it("shows a failed trace load's message in place of the trace, and a child run's the same way", async () => {
    const detail = readRun({
      id: "r1",
      node_runs: [
        {
          id: "n1",
          node_id: "llamar",
          node_type: "agent.call",
          status: "success",
          output: { agent_id: "b", run_id: "hijo-1234567", status: "error" },
        },
      ],
    });
    let opened = 0;
    const api = stub({
      run: async (_agent: string, runId: string): Promise<AgentRun> => {
        opened += 1;
        if (runId === "r1" && opened === 1)
          throw new AgentsApiError("Ejecución no encontrada", 404);
        if (runId === "r1") return detail;
        throw new AgentsApiError("No pude conectar con tu servidor.", 0);
      },
    });
    render(
      <RunDetail
        agent={agent}
        run={readRun({ id: "r1", status: "error", trigger: "test" })}
        api={api}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Trazas por nodo" }));
    expect((await untilSettled(() => screen.getByRole("alert"))).textContent).toBe(
      "Ejecución no encontrada",
    );
    // A test's run offers no rating, and a failed one no test.
    expect(screen.queryByText("¿Salió bien?")).toBeNull();
    expect(screen.queryByRole("button", { name: "Convertir en prueba" })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Trazas por nodo" }));
    const child = await untilSettled(() =>
      screen.getByRole("button", { name: "run hijo hijo-123 · error" }),
    );
    fireEvent.click(child);
    expect((await untilSettled(() => screen.getByRole("alert"))).textContent).toBe(
      "No pude conectar con tu servidor.",
    );
  });

  it("keeps the earlier results when a test run fails, and says why", async () => {
    const listing = readTestsListing({
      tests: [{ name: "saludo", input: { input_text: "hola" } }],
      runs: [{ test_name: "saludo", passed: true, created_at: "2026-03-01T10:00:00Z" }],
    });
    const api = stub({
      tests: async () => listing,
      runTests: async () => {
        throw new AgentsApiError("El modelo no responde", 503);
      },
    });
    render(<TestsView agentId="a" api={api} />);
    const entry = await untilSettled(() => screen.getByRole("listitem", { name: "Prueba saludo" }));
    expect(entry.textContent).toContain("pasó");
    fireEvent.click(screen.getByRole("button", { name: "Correr todas" }));
    await untilSettled(() => screen.getByText("El modelo no responde"));
    expect(screen.getByRole("listitem", { name: "Prueba saludo" }).textContent).toContain("pasó");
  });
});

describe("a run made a test", () => {
  it("proposes a new name for a second run of the same input, though the agent record is the old one", async () => {
    const names: string[] = [];
    const api = stub({
      tests: async () => readTestsListing({ tests: names.map((name) => ({ name })) }),
      toTest: async (_agent: string, _run: string, body: { name: string }) => {
        if (names.includes(body.name)) throw new AgentsApiError("Ya existe una prueba así", 409);
        names.push(body.name);
        return names.length + 1;
      },
    });
    const run = (id: string) =>
      readRun({ id, status: "success", trigger: "manual", input_text: "Resume el día" });
    render(
      <>
        <RunDetail agent={agent} run={run("r1")} api={api} />
        <RunDetail agent={agent} run={run("r2")} api={api} />
      </>,
    );
    const [first, second] = screen.getAllByRole("button", { name: "Convertir en prueba" });
    const field = () =>
      screen.getByRole<HTMLInputElement>("textbox", { name: "Nombre de la prueba" });

    fireEvent.click(first);
    await untilSettled(() => expect(field().value).toBe("resume-el-dia"));
    fireEvent.click(screen.getByRole("button", { name: "Añadir prueba" }));
    await untilSettled(() => screen.getByText(/^Prueba «resume-el-dia» añadida/));

    fireEvent.click(second);
    await untilSettled(() => expect(field().value).toBe("resume-el-dia-2"));
    fireEvent.click(screen.getByRole("button", { name: "Añadir prueba" }));
    await untilSettled(() => screen.getByText(/^Prueba «resume-el-dia-2» añadida/));
    expect(names).toEqual(["resume-el-dia", "resume-el-dia-2"]);
  });
});
