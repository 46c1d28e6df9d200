import { describe, expect, it, vi } from "vitest";
import { titleBarNotices, type TitleBarNoticeInput } from "./notices";

describe("the title bar's notices", () => {
  const base = (): TitleBarNoticeInput => ({
    connection: "bien",
    reintento: 8,
    nce: { isRunning: false, stepLabel: "" },
    silent: { engaged: false, until: null, seconds_left: 0 },
    retry: vi.fn(),
    stopNce: vi.fn(),
    endSilence: vi.fn(),
  });
  const timed = (seconds: number) => ({
    engaged: true,
    until: "2026-01-01T00:00:00Z",
    seconds_left: seconds,
  });

  it.each<[string, Partial<TitleBarNoticeInput>, string[]]>([
    ["nothing to say", {}, []],
    [
      "lost, with the countdown",
      { connection: "sin", reintento: 3 },
      ["mal Sin conexión con tu caja · reintento en 3 s [Reintentar]"],
    ],
    [
      "back, nightly run without a step label",
      { connection: "volvio", nce: { isRunning: true, stepLabel: "" } },
      ["ok Conexión restablecida", "vivo Fase REM · ordenando lo de hoy [Detener]"],
    ],
    [
      "nightly run and a timed silence",
      { nce: { isRunning: true, stepLabel: "Resumiendo" }, silent: timed(125) },
      ["vivo Fase REM · Resumiendo [Detener]", "atento En silencio · 2:05 [Quitar]"],
    ],
    ["a silence ending after a day", { silent: timed(90_000) }, ["atento En silencio [Quitar]"]],
    [
      "a silence until turned off",
      { silent: { engaged: true, until: null, seconds_left: 0 } },
      ["atento En silencio [Quitar]"],
    ],
  ])("%s", (_, patch, expected) => {
    // The title bar shows the first two; the order decides which.
    const shown = titleBarNotices({ ...base(), ...patch })
      .slice(0, 2)
      .map((n) => `${n.cls} ${n.t}${n.acc ? ` [${n.acc}]` : ""}`);
    expect(shown).toEqual(expected);
  });

  it("leaves the silent notice out when three come before it, and wires each action", () => {
    const input = {
      ...base(),
      connection: "sin" as const,
      nce: { isRunning: true, stepLabel: "" },
      silent: timed(30),
    };
    const notices = titleBarNotices(input);
    expect(notices.slice(0, 2).map((n) => n.cls)).toEqual(["mal", "vivo"]);
    for (const notice of notices) notice.go?.();
    expect(input.retry).toHaveBeenCalledOnce();
    expect(input.stopNce).toHaveBeenCalledOnce();
    expect(input.endSilence).toHaveBeenCalledOnce();
  });
});
