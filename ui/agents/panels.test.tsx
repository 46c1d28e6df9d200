import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConnectDialog } from "./ConnectDialog";
import type { NodeType } from "./kinds";
import { NodePalette } from "./NodePalette";
import { PolicyEditor } from "./PolicyEditor";
import { readApprovalTimeout, TIMEOUT_NOT_POSITIVE, TIMEOUT_TOO_LONG } from "./policy";
import { SourceEditor } from "./SourceEditor";
import type { AgentSpec } from "./spec";
import { SpecGraphPreview } from "./SpecGraphPreview";
import { StepEditor } from "./StepEditor";
import { chain, specOf, step } from "./testSpecs";

afterEach(cleanup);

const type = (over: Partial<NodeType>): NodeType => ({
  name: "x",
  kind: "deterministic",
  description: "",
  required_inputs: [],
  allowed_inputs: null,
  required_config: [],
  outputs: [],
  open_outputs: false,
  public: false,
  effect: false,
  writes: false,
  ...over,
});
const llmChat = type({
  name: "llm.chat",
  kind: "llm",
  required_inputs: ["task"],
  allowed_inputs: ["task", "context"],
  required_config: ["system_prompt"],
  outputs: ["text"],
});

/** A panel over a spec that it keeps, as the editor does. */
function Kept({
  first,
  children,
}: {
  first: AgentSpec;
  children: (spec: AgentSpec, set: (s: AgentSpec) => void) => React.ReactNode;
}) {
  const [spec, setSpec] = useState(first);
  return (
    <>
      {children(spec, setSpec)}
      <output data-testid="spec">{JSON.stringify(spec)}</output>
    </>
  );
}
const kept = () => JSON.parse(screen.getByTestId("spec").textContent ?? "{}") as AgentSpec;

describe("StepEditor", () => {
  function Steps({ first }: { first: AgentSpec }) {
    const [id, setId] = useState("a");
    return (
      <Kept first={first}>
        {(spec, set) => {
          const current = spec.graph.find((s) => s.id === id);
          return (
            <>
              <button onClick={() => setId(id === "a" ? "b" : "a")}>otro</button>
              {current && (
                <StepEditor
                  key={id}
                  spec={spec}
                  step={current}
                  type={undefined}
                  onChange={set}
                  onRemove={() => undefined}
                />
              )}
            </>
          );
        }}
      </Kept>
    );
  }

  it("keeps a bad text with its error in place of the help, and forgets both on another step", () => {
    render(
      <Steps
        first={specOf(
          step("a", "t", {}, { max_tokens: 5, tools: ["web"] }),
          step("b", "t", {}, { k: 3 }),
        )}
      />,
    );
    fireEvent.change(screen.getByLabelText("max_tokens"), { target: { value: "mucho" } });
    expect(screen.getByRole("alert").textContent).toBe("Debe ser un número");
    expect(screen.queryByText("Tope de tokens de la respuesta.")).toBeNull();
    expect((screen.getByLabelText("max_tokens") as HTMLInputElement).value).toBe("mucho");
    expect(kept().graph[0].config.max_tokens).toBe(5);
    fireEvent.change(screen.getByLabelText("tools"), { target: { value: "[" } });
    expect(screen.getAllByRole("alert").map((a) => a.textContent)).toEqual([
      "Debe ser un número",
      "JSON inválido",
    ]);
    fireEvent.click(screen.getByText("otro"));
    fireEvent.click(screen.getByText("otro"));
    expect((screen.getByLabelText("max_tokens") as HTMLInputElement).value).toBe("5");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("Tope de tokens de la respuesta.")).toBeTruthy();
  });

  it("says when a step has nothing to configure, and offers removing it", () => {
    let removed = 0;
    render(
      <StepEditor
        spec={specOf(step("a", "t"))}
        step={step("a", "t")}
        type={undefined}
        onChange={() => undefined}
        onRemove={() => (removed += 1)}
      />,
    );
    expect(screen.getByText("Este paso no necesita configuración.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /Quitar este paso/ }));
    expect(removed).toBe(1);
  });

  it("shows the prompt slot only for llm steps", () => {
    const slot = <p>sugerencias</p>;
    const { rerender } = render(
      <StepEditor
        spec={specOf()}
        step={step("a", "llm.chat")}
        type={llmChat}
        onChange={() => undefined}
        onRemove={() => undefined}
        promptSlot={slot}
      />,
    );
    expect(screen.getByText("sugerencias")).toBeTruthy();
    rerender(
      <StepEditor
        spec={specOf()}
        step={step("a", "transform")}
        type={undefined}
        onChange={() => undefined}
        onRemove={() => undefined}
        promptSlot={slot}
      />,
    );
    expect(screen.queryByText("sugerencias")).toBeNull();
  });
});

describe("ConnectDialog", () => {
  const spec = specOf(step("a", "llm.chat"), step("b", "mystery"));

  it.each([
    ["text", "task", true],
    ["my-field", "task", false],
    ["", "task", false],
    ["text", "Task", false],
    ["text", "9x", false],
    ["_raw", "x_1", true],
  ])("field %j into input %j can connect: %s", (field, input, enabled) => {
    render(
      <ConnectDialog
        spec={spec}
        from={spec.graph[1]}
        to={spec.graph[1]}
        nodeTypes={[]}
        onConnect={() => undefined}
        onCancel={() => undefined}
      />,
    );
    fireEvent.change(screen.getByLabelText("Campo de salida"), { target: { value: field } });
    fireEvent.change(screen.getByLabelText("Entrada"), { target: { value: input } });
    expect((screen.getByRole("button", { name: "Conectar" }) as HTMLButtonElement).disabled).toBe(
      !enabled,
    );
  });

  it("offers choices of a listed type with the first preselected, free texts for unknown types", () => {
    let joined: string[] = [];
    render(
      <ConnectDialog
        spec={spec}
        from={spec.graph[0]}
        to={specOf(step("c", "llm.chat")).graph[0]}
        nodeTypes={[llmChat]}
        onConnect={(f, i) => (joined = [f, i])}
        onCancel={() => undefined}
      />,
    );
    expect(screen.getByRole("dialog", { name: "Conectar a → c" })).toBeTruthy();
    expect(screen.getByLabelText("Campo de salida").tagName).toBe("SELECT");
    expect((screen.getByLabelText("Entrada") as HTMLSelectElement).value).toBe("task");
    fireEvent.click(screen.getByRole("button", { name: "Conectar" }));
    expect(joined).toEqual(["text", "task"]);
    cleanup();
    render(
      <ConnectDialog
        spec={spec}
        from={spec.graph[0]}
        to={spec.graph[1]}
        nodeTypes={[]}
        onConnect={() => undefined}
        onCancel={() => undefined}
      />,
    );
    expect(screen.getByLabelText("Campo de salida").tagName).toBe("INPUT");
    expect(screen.getByLabelText("Entrada").tagName).toBe("INPUT");
  });

  it("starts on the output field, and Escape cancels the edge", () => {
    const onCancel = vi.fn();
    render(
      <ConnectDialog
        spec={spec}
        from={spec.graph[0]}
        to={spec.graph[1]}
        nodeTypes={[]}
        onConnect={() => undefined}
        onCancel={onCancel}
      />,
    );
    expect(document.activeElement).toBe(screen.getByLabelText("Campo de salida"));
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
  });
});

describe("NodePalette", () => {
  it("groups by kind in order, open where it should be, never offering notify.file", () => {
    const added: string[] = [];
    render(
      <NodePalette
        nodeTypes={[
          type({ name: "tool.web", kind: "tool" }),
          type({ name: "approval", kind: "control" }),
          type({ name: "notify.file", kind: "output" }),
          type({ name: "notify.telegram", kind: "output", description: "Manda un mensaje" }),
          llmChat,
        ]}
        sourceTypes={[{ name: "cloud_folder", description: "", required_config: [] }]}
        onAddStep={(n) => added.push(n)}
        onAddSource={(n) => added.push(`fuente ${n}`)}
      />,
    );
    const groups = [...document.querySelectorAll("details")].map((d) => [
      d.querySelector("summary")?.textContent,
      d.open,
    ]);
    expect(groups).toEqual([
      ["Juicio (1)", true],
      ["Fuentes (1)", false],
      ["Salidas (1)", true],
      ["Control (1)", false],
      ["Tools (1)", false],
    ]);
    expect(screen.getByRole("button", { name: "+ notify.telegram" }).title).toBe(
      "Manda un mensaje",
    );
    fireEvent.click(screen.getByRole("button", { name: "+ cloud_folder" }));
    fireEvent.click(screen.getByRole("button", { name: "+ llm.chat" }));
    expect(added).toEqual(["fuente cloud_folder", "llm.chat"]);
  });
});

describe("the policy", () => {
  it.each([
    ["", { type: "ok", value: undefined }],
    ["48", { type: "ok", value: 48 }],
    ["0.5", { type: "ok", value: 0.5 }],
    ["720", { type: "ok", value: 720 }],
    ["0", { type: "error", error: TIMEOUT_NOT_POSITIVE }],
    ["-3", { type: "error", error: TIMEOUT_NOT_POSITIVE }],
    ["abc", { type: "error", error: TIMEOUT_NOT_POSITIVE }],
    ["721", { type: "error", error: TIMEOUT_TOO_LONG }],
  ])("an approval timeout of %j reads %j", (text, result) => {
    expect(readApprovalTimeout(text)).toEqual(result);
  });

  it("sets and removes policy keys, and applies no bad timeout", () => {
    render(
      <Kept first={specOf()}>{(spec, set) => <PolicyEditor spec={spec} onChange={set} />}</Kept>,
    );
    fireEvent.change(screen.getByLabelText("Aprobación humana"), {
      target: { value: "on_effect" },
    });
    fireEvent.change(screen.getByLabelText("Ventana horaria"), {
      target: { value: "22:00-06:00" },
    });
    fireEvent.change(screen.getByLabelText("Vencimiento de aprobaciones (horas)"), {
      target: { value: "24" },
    });
    expect(kept().policy).toEqual({
      approval: "on_effect",
      window: "22:00-06:00",
      approval_timeout_hours: 24,
    });
    fireEvent.change(screen.getByLabelText("Vencimiento de aprobaciones (horas)"), {
      target: { value: "900" },
    });
    expect(screen.getByRole("alert").textContent).toBe(TIMEOUT_TOO_LONG);
    fireEvent.change(screen.getByLabelText("Ventana horaria"), { target: { value: "" } });
    expect(kept().policy).toEqual({ approval: "on_effect", approval_timeout_hours: 24 });
  });
});

describe("SourceEditor", () => {
  it("replaces the config only with a JSON object, and says why otherwise", () => {
    const first: AgentSpec = {
      ...specOf(),
      trigger: { type: "source_event", source: "buzon" },
      sources: [{ id: "buzon", type: "cloud_folder", config: { path: "A" } }],
    };
    render(
      <Kept first={first}>
        {(spec, set) => (
          <SourceEditor
            spec={spec}
            source={(spec.sources ?? [])[0]}
            onConfig={(config) =>
              set({ ...spec, sources: [{ ...(spec.sources ?? [])[0], config }] })
            }
            onRemove={() => undefined}
          />
        )}
      </Kept>,
    );
    expect(screen.getByText("fuente cloud_folder · dispara el agente")).toBeTruthy();
    const box = screen.getByLabelText("config");
    fireEvent.change(box, { target: { value: "{" } });
    expect(screen.getByRole("alert").textContent).toBe("JSON inválido");
    fireEvent.change(box, { target: { value: "[1]" } });
    expect(screen.getByRole("alert").textContent).toBe("Debe ser un objeto JSON");
    expect(kept().sources?.[0].config).toEqual({ path: "A" });
    fireEvent.change(box, { target: { value: '{"path": "B"}' } });
    expect(kept().sources?.[0].config).toEqual({ path: "B" });
  });
});

describe("SpecGraphPreview", () => {
  it("draws each step with its issues as tooltip and selects on click", () => {
    let chosen = "";
    render(
      <SpecGraphPreview
        spec={chain()}
        nodeTypes={[]}
        selected="b"
        issues={[{ code: "cycle", node: "c", message: "<b>x</b>", severity: "error" }]}
        onSelect={(id) => (chosen = id)}
      />,
    );
    const drawing = screen.getByRole("img", { name: "Grafo del agente" });
    expect([drawing.getAttribute("width"), drawing.getAttribute("height")]).toEqual(["648", "84"]);
    const c = drawing.querySelector('[data-step="c"]');
    if (!c) throw new Error("step c is not drawn");
    expect(c.querySelector("title")?.textContent).toBe("c: Hay un ciclo entre pasos. <b>x</b>");
    expect(c.querySelectorAll("circle")).toHaveLength(1);
    expect(drawing.querySelector('[data-step="a"] rect')?.getAttribute("stroke-dasharray")).toBe(
      "5 3",
    );
    expect(drawing.querySelector('[data-step="b"] rect')?.getAttribute("stroke-width")).toBe("2.5");
    expect(drawing.querySelectorAll("path[marker-end]")).toHaveLength(2);
    fireEvent.click(c);
    expect(chosen).toBe("c");
  });
});
