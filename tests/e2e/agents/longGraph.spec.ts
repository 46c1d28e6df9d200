// The graph editor with 500 steps in Chromium against the fake box: it draws only the steps in view
// from its first frame, fits the whole graph, and every edge drawn meets the handles of its steps,
// both before and after a step is dragged.
import type { Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { fillScreen } from "../../fakebox/fill";
import { expect, test } from "../fixtures";
import { openClassicAgents } from "./openAgents";

let box: FakeBox;

test.beforeEach(async ({ baseURL, context }) => {
  await context.unrouteAll({ behavior: "wait" });
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/**
 * For each edge drawn, how far (in screen pixels) its ends lie from the handles of the steps it
 * joins (the middle of a handle's outer side, where React Flow ends an edge); edges whose steps are
 * not both drawn are left out.
 */
function edgeMisses(main: Page) {
  return main.evaluate(() => {
    const side = (el: Element, right: boolean) => {
      const r = el.getBoundingClientRect();
      return { x: right ? r.right : r.left, y: r.top + r.height / 2 };
    };
    const misses: number[] = [];
    for (const edge of document.querySelectorAll(".react-flow__edge")) {
      const id = edge.getAttribute("data-id") ?? "";
      const [from, to] = id.split("->").map((end) => end.split(".")[0]);
      const source = document.querySelector(
        `.react-flow__node[data-id="${from}"] .react-flow__handle.source`,
      );
      const target = document.querySelector(
        `.react-flow__node[data-id="${to}"] .react-flow__handle.target`,
      );
      const path = edge.querySelector<SVGPathElement>("path.react-flow__edge-path");
      const matrix = path?.getScreenCTM();
      if (!source || !target || !path || !matrix) continue;
      const at = (length: number) => path.getPointAtLength(length).matrixTransform(matrix);
      const start = at(0);
      const end = at(path.getTotalLength());
      const a = side(source, true);
      const b = side(target, false);
      misses.push(Math.hypot(start.x - a.x, start.y - a.y), Math.hypot(end.x - b.x, end.y - b.y));
    }
    return misses;
  });
}

test("500 steps: only the steps in view are drawn, the graph is fitted, edges meet their handles", async ({
  context,
  host,
}) => {
  fillScreen(box, "steps", 500);
  const { main, errors } = await openClassicAgents(context, host, box);
  await main.getByRole("button", { name: /^Grafo de 500 pasos/ }).click();
  await main.evaluate(() => {
    const w = window as unknown as { mostSteps: number };
    w.mostSteps = 0;
    new MutationObserver(() => {
      w.mostSteps = Math.max(w.mostSteps, document.querySelectorAll(".react-flow__node").length);
    }).observe(document.body, { childList: true, subtree: true });
  });
  await main.getByRole("button", { name: "Editar grafo" }).click();
  const steps = main.locator(".react-flow__node");
  await expect(steps.first()).toBeVisible();
  // The view shows the middle of the chain at the smallest zoom: the graph was fitted.
  await expect(main.locator('.react-flow__node[data-id="paso_250"]')).toBeVisible();
  await expect(main.locator('.react-flow__node[data-id="paso_1"]')).toHaveCount(0);
  expect(
    await main.evaluate(() => (window as unknown as { mostSteps: number }).mostSteps),
  ).toBeLessThan(50);

  const misses = await edgeMisses(main);
  expect(misses.length).toBeGreaterThan(0);
  expect(Math.max(...misses)).toBeLessThan(1);

  const step = await main.locator('.react-flow__node[data-id="paso_250"]').boundingBox();
  if (!step) throw new Error("paso_250 is not drawn");
  await main.mouse.move(step.x + step.width / 2, step.y + step.height / 2);
  await main.mouse.down();
  await main.mouse.move(step.x + step.width / 2 + 40, step.y + step.height / 2 + 60, { steps: 8 });
  await main.mouse.up();
  await expect.poll(async () => Math.max(...(await edgeMisses(main)))).toBeLessThan(1);
  expect(errors).toEqual([]);
});
