// How the graph editor holds up with a large agent in Chromium: a spec of 50, 200 and 500 steps
// opened (from the mount to a step drawn, and the frames while it opens), then one step
// dragged across the canvas. Printed for the record and never asserted: the machine is shared.
import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { seedAgent } from "../../fakebox/routes/agents";
import { loadModule } from "../bundle";
import { countCommits, dragFrames, figureLine, startFrames, stopFrames } from "../chat/benchTools";
import { expect, test } from "../fixtures";
import type * as EditorPage from "./editorPage";

const HARNESS = fileURLToPath(new URL("./editorPage.tsx", import.meta.url));

type Scene = Window & { velmoraAgents: typeof EditorPage };

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  await countCommits(context);
});

test.afterEach(async () => {
  await box.stop();
});

// Chains of ten steps; every fifth step also reads the chain before it, so the layers differ.
function bigSpec(steps: number) {
  const graph = Array.from({ length: steps }, (_, i) => {
    const input: Record<string, string> =
      i % 10 === 0 ? { task: "$inputs.input_text" } : { task: `$s${i - 1}.text` };
    if (i % 5 === 0 && i >= 10) input.context = `$s${i - 10}.text`;
    return {
      id: `s${i}`,
      node: i % 3 === 0 ? "llm.chat" : "transform",
      in: input,
      config: { system_prompt: `Paso ${i}` },
    };
  });
  return { apiVersion: "velmora/v1", kind: "Agent", metadata: { name: "grande" }, graph };
}

/** Mounts the editor and resolves once a step is drawn and shown. */
function openTimed(page: Page): Promise<number> {
  const reply = box.state.sessionReply("p-ana", null);
  return page.evaluate(
    async ([access, refresh]) => {
      const start = performance.now();
      await (window as unknown as Scene).velmoraAgents.mount(access, refresh, "grande");
      await new Promise<void>((resolve) => {
        const shown = () => {
          const first = document.querySelector<HTMLElement>(".react-flow__node");
          return first !== null && getComputedStyle(first).visibility !== "hidden";
        };
        const check = () => (shown() ? resolve() : requestAnimationFrame(check));
        check();
      });
      return performance.now() - start;
    },
    [String(reply.access_token), String(reply.refresh_token)],
  );
}

for (const steps of [50, 200, 500]) {
  test(`a ${steps}-step agent opened in the graph editor, then a step dragged`, async ({
    page,
  }) => {
    test.setTimeout(120_000);
    seedAgent(box, { id: "grande", name: "Grande", spec: bigSpec(steps) });
    await page.setViewportSize({ width: 1400, height: 1000 });
    await page.goto("/index.html");
    await loadModule(page, HARNESS, "velmoraAgents", { VITE_BOX_URL: box.url });
    await startFrames(page);
    const openMs = await openTimed(page);
    const opening = await stopFrames(page);
    const nodes = await page.locator(".react-flow__node").count();

    // The view fits the graph a frame after the layout; the drag starts once it has settled, on a
    // step wholly inside the canvas.
    await page.waitForTimeout(500);
    const id = await page.evaluate(() => {
      const canvas = document.querySelector(".react-flow")?.getBoundingClientRect();
      const inside = [...document.querySelectorAll<HTMLElement>(".react-flow__node")].find((n) => {
        const r = n.getBoundingClientRect();
        return canvas && r.left > canvas.left && r.right < canvas.right - 300 && r.top > canvas.top;
      });
      return inside?.dataset.id ?? "";
    });
    const step = page.locator(`.react-flow__node[data-id="${id}"]`);
    const at = await step.boundingBox();
    if (!at) throw new Error("the first step has no box");
    const drag = await dragFrames(page, at);
    const moved = await step.boundingBox();
    expect(moved?.x, `from ${at.x} to ${moved?.x}`).toBeGreaterThan(at.x + 100);

    console.log(
      `[bench] ${steps} steps: opened in ${openMs.toFixed(0)} ms, ${nodes} nodes in the DOM, ` +
        `longest opening frame ${opening.longestFrameMs.toFixed(0)} ms`,
    );
    console.log(figureLine(`${steps} steps, one step dragged 60 moves`, drag));
  });
}
