import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox, ScriptStep } from "../../../tests/fakebox";
import { seedAgent } from "../../../tests/fakebox/routes/agents";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { createClassicAgentsApi, LIST_ERROR } from "./classicApi";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  await closeBox(box);
});

const api = createClassicAgentsApi();

describe("the classic agents list", () => {
  it("reads the box's agents into the classic card", async () => {
    seedAgent(box, { id: "a1", name: "Facturas" });
    expect((await api.list()).find((a) => a.id === "a1")).toMatchObject({
      name: "Facturas",
      icon: "bot",
      trigger_type: "manual",
    });
  });

  it.each<[string, ScriptStep, string]>([
    [
      "a refusal in the box's words",
      { status: 403, body: { detail: "Solo el dueño" } },
      "Solo el dueño",
    ],
    ["a refusal without words", { status: 500, body: {} }, "HTTP 500"],
    ["no answer", { abort: true }, LIST_ERROR],
    [
      "an HTML page instead of the list",
      { chunks: ["<html>proxy</html>"], headers: { "Content-Type": "text/html" } },
      "La respuesta del servidor no se pudo leer.",
    ],
  ])("fails with the tab's text for %s", async (_, step, text) => {
    box.script("GET", "agents/", step);
    await expect(api.list()).rejects.toThrow(text);
  });
});
