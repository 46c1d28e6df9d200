import { describe, expect, it } from "vitest";
import {
  applyNceEvent,
  formatDuration,
  initialNceState,
  type NceEvent,
  type NceState,
} from "./nce";

function run(events: NceEvent[], from: NceState = initialNceState) {
  const signals: string[] = [];
  let state = from;
  for (const event of events) {
    const out = applyNceEvent(state, event, 1000);
    state = out.state;
    if (out.signal) signals.push(out.signal);
  }
  return { state, signals };
}

describe("nightly processing events", () => {
  it("follows a run from start to a completed finish", () => {
    const { state, signals } = run([
      { type: "nce.run_started", users_total: 2, ts: 5 },
      { type: "nce.user_started", profile_name: "Ana" },
      { type: "nce.step_started", current_step: 3 },
      { type: "nce.step_completed", step: 3, duration_ms: 1500 },
      { type: "nce.finished", summary: { facts_total: 4 } },
    ]);
    expect(state).toMatchObject({
      isRunning: false,
      startedAt: 5,
      currentStep: 3,
      currentProfile: "Ana",
      stepLabel: "Completado",
    });
    expect(state.logs.map((l) => l.text)).toEqual([
      "NCE iniciado (2 usuarios)",
      "▸ Ana: recolectando datos del día",
      "Paso 3/5 · Analizando estilo de comunicación",
      "✓ Paso 3 completado (1.5s)",
      "Completado · 4 hechos · 0 patrones",
    ]);
    expect(signals).toEqual(["rem-nce-finished"]);
  });

  it.each([
    [{ type: "nce.finished", aborted: true }, "Detenido", "warn", []],
    [{ type: "nce.finished", error: "disco lleno" }, "Error", "error", []],
    [{ type: "nce.step_completed", ok: false, step: 2 }, "", "warn", []],
    [{ type: "nce.rem_voice_cache_ready" }, "", undefined, ["rem-voice-changed"]],
    [{ type: "nce.mystery" }, "", "info", []],
  ])("%j gives label %j and a log of kind %s", (event, label, kind, signals) => {
    const out = run([event as NceEvent]);
    expect(out.state.stepLabel).toBe(label);
    expect(out.state.logs.at(-1)?.kind).toBe(kind);
    expect(out.signals).toEqual(signals);
  });

  it("keeps the last 30 log lines", () => {
    const events = Array.from({ length: 35 }, (_, i) => ({
      type: "nce.user_skipped",
      profile_name: `p${i}`,
    }));
    const { state } = run(events);
    expect(state.logs).toHaveLength(30);
    expect(state.logs[0].text).toContain("p5");
  });

  it.each([
    [850, "850ms"],
    [12_340, "12.3s"],
    [125_000, "2m5s"],
  ])("reads %i ms as %s", (ms, out) => {
    expect(formatDuration(ms)).toBe(out);
  });
});
