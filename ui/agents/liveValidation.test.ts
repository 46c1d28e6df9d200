import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBox } from "../../tests/fakebox";
import { manualTimers } from "../testing/manualTimers";
import { closeBox, signedInBox } from "../testing/signedInBox";
import { untilSettled } from "../testing/untilSettled";
import { createSpecApi } from "./api";
import { createLiveValidator, VALIDATE_DELAY_MS, type ValidationOutcome } from "./liveValidation";
import { renameSpec } from "./edit";
import { specOf } from "./testSpecs";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  await closeBox(box);
});

const VALIDATE = "agents/validate-spec";

function scene() {
  const timers = manualTimers();
  const outcomes: ValidationOutcome[] = [];
  const validator = createLiveValidator({
    validate: createSpecApi().validate,
    onOutcome: (o) => outcomes.push(o),
    timers,
  });
  return { timers, outcomes, validator };
}

describe("live validation", () => {
  it("sends one request for three edits within the wait, with the latest spec", async () => {
    const { timers, outcomes, validator } = scene();
    for (const name of ["a", "ab", "abc"]) validator.edited(renameSpec(specOf(), name));
    expect(timers.delays()).toEqual([VALIDATE_DELAY_MS]);
    timers.fire(VALIDATE_DELAY_MS);
    await untilSettled(() => expect(outcomes).toHaveLength(1));
    const sent = box.requests("POST", VALIDATE);
    expect(
      sent.map((r) => (r.body as { spec: { metadata: { name: string } } }).spec.metadata.name),
    ).toEqual(["abc"]);
    expect(outcomes).toEqual([{ type: "clean", warnings: [] }]);
  });

  it("drops a late answer for an older spec", async () => {
    const { timers, outcomes, validator } = scene();
    box.script(
      "POST",
      "agents/validate-spec",
      {
        delayMs: 300,
        status: 422,
        body: {
          detail: { message: "mal", issues: [{ code: "cycle", node: "a", message: "viejo" }] },
        },
      },
      { body: { warnings: [{ code: "unknown_tool", node: "t", message: "nuevo" }] } },
    );
    validator.edited(renameSpec(specOf(), "viejo"));
    timers.fire(VALIDATE_DELAY_MS);
    await untilSettled(() => expect(box.requests("POST", VALIDATE)).toHaveLength(1));
    validator.edited(renameSpec(specOf(), "nuevo"));
    timers.fire(VALIDATE_DELAY_MS);
    await untilSettled(() =>
      expect(box.requests("POST", VALIDATE).map((r) => r.status)).toEqual([422, 200]),
    );
    expect(outcomes).toEqual([
      {
        type: "clean",
        warnings: [{ code: "unknown_tool", node: "t", message: "nuevo", severity: "warn" }],
      },
    ]);
  });

  it("reports a 422's issues as errors and another failure as its message", async () => {
    const { timers, outcomes, validator } = scene();
    box.script(
      "POST",
      "agents/validate-spec",
      {
        status: 422,
        body: {
          detail: { message: "mal", issues: [{ code: "cycle", node: "a", message: "a→a" }] },
        },
      },
      { status: 500, body: { detail: "se cayó" } },
    );
    validator.edited(specOf());
    timers.fire(VALIDATE_DELAY_MS);
    await untilSettled(() => expect(outcomes).toHaveLength(1));
    validator.edited(specOf());
    timers.fire(VALIDATE_DELAY_MS);
    await untilSettled(() => expect(outcomes).toHaveLength(2));
    expect(outcomes).toEqual([
      { type: "issues", issues: [{ code: "cycle", node: "a", message: "a→a", severity: "error" }] },
      { type: "failed", message: "se cayó" },
    ]);
  });
});
