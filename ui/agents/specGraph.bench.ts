// The cost of drawing a large spec and of keeping its YAML in step: the layout plus the flow model
// of a 300-step graph (what the canvas recomputes on each edit), and the YAML dumped again after
// one field edit. Printed by `npx vitest bench`.
import { bench, describe } from "vitest";
import { applyStepField } from "./fields";
import { specToFlow } from "./flow";
import { layoutSpecGraph } from "./layout";
import type { SpecStep } from "./spec";
import { specOf, step } from "./testSpecs";
import { dumpSpecYaml } from "./yaml";

// Thirty chains of ten steps; every fifth step also reads the chain before it, so layers differ.
const steps: SpecStep[] = Array.from({ length: 300 }, (_, i) => {
  const chainStart = i % 10 === 0;
  const input: Record<string, string> = chainStart
    ? { task: "$inputs.input_text" }
    : { task: `$s${i - 1}.text` };
  if (i % 5 === 0 && i >= 10) input.context = `$s${i - 10}.text`;
  return step(`s${i}`, i % 3 === 0 ? "llm.chat" : "transform", input, {
    system_prompt: `Paso ${i}`,
    limit: i,
  });
});
const big = specOf(...steps);

describe("a 300-step spec", () => {
  bench("layout plus the flow model", () => {
    layoutSpecGraph(big, []);
    specToFlow(big, [], { s42: 1 });
  });

  bench("one field edit and the YAML dumped again", () => {
    const edited = applyStepField(
      big,
      "s150",
      { group: "config", key: "system_prompt", control: "textarea" },
      "Otro texto",
    );
    if (edited.type === "ok") dumpSpecYaml(edited.spec);
  });
});
