// The briefing section against the fake box, its timers in the test's hands: one write per burst,
// one write at a time, nothing written after a failed read, and the run-now cool-down.
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { planner } from "../../../tests/fakebox/routes/organiser";
import { manualTimers } from "../../testing/manualTimers";
import { signedInPageBox } from "../../testing/signedInPage";
import { untilSettled } from "../../testing/untilSettled";
import { clampMinute, crossesMidnight, runAge, toggledChannel } from "./briefing";
import { BriefingPanel, PIPELINE_POLL_MS, TTS_POLL_MS } from "./BriefingPanel";

const box = signedInPageBox();
const puts = () => box.current.requests("PUT", "briefing/settings");

async function mounted(now = () => Date.now()) {
  const timers = manualTimers();
  render(<BriefingPanel timers={timers} now={now} />);
  await screen.findByText("Briefing activo");
  return timers;
}
const flip = (name: string) => fireEvent.click(screen.getByRole("switch", { name }));

describe("briefing rules", () => {
  it.each([
    ["75", 59],
    ["-3", 0],
    ["abc", 0],
    ["7", 7],
  ])("a minute typed as %s is %i", (typed, minute) => expect(clampMinute(typed)).toBe(minute));

  it("removes a chosen channel and adds another at the end", () => {
    expect(toggledChannel(["voice", "telegram"], "voice")).toEqual(["telegram"]);
    expect(toggledChannel(["telegram"], "voice")).toEqual(["telegram", "voice"]);
  });

  it.each([
    ["22:00", "07:00", true],
    ["13:00", "15:00", false],
  ])("quiet hours %s to %s cross midnight: %s", (a, b, yes) =>
    expect(crossesMidnight(a, b)).toBe(yes),
  );

  it.each([
    [20_000, "hace un momento"],
    [5 * 60_000, "hace 5 min"],
    [2 * 3_600_000, "hace 2 h"],
  ])("a run %i ms ago reads %s", (ago, text) => {
    const now = Date.parse("2026-03-10T12:00:00Z");
    expect(runAge(new Date(now - ago).toISOString(), now)).toBe(text);
  });
});

describe("Briefing diario", () => {
  it("writes a burst once, with every change and the keys it does not show, and a later change after it", async () => {
    const timers = await mounted();
    flip("Agenda");
    flip("Clima");
    flip("Silenciar voz por la noche");
    expect(screen.getByRole("switch", { name: "Clima" }).getAttribute("aria-checked")).toBe("true");
    act(() => timers.fire(450));
    await waitFor(() => expect(puts()).toHaveLength(1));
    const body = puts()[0].body as {
      content: Record<string, boolean>;
      quiet_hours: { enabled: boolean };
    };
    expect(body.content).toMatchObject({
      agenda: false,
      weather: true,
      gmail: true,
      whatsapp: false,
    });
    expect(body.quiet_hours.enabled).toBe(true);
    expect(await screen.findByText("Guardado")).toBeTruthy();
    flip("Tareas");
    act(() => timers.fire(450));
    await waitFor(() => expect(puts()).toHaveLength(2));
  });

  it("never has two writes in flight: a change during one goes out after it, as the latest state", async () => {
    box.current.script("PUT", "briefing/settings", { delayMs: 300, passthrough: true });
    const timers = await mounted();
    flip("Agenda");
    act(() => timers.fire(450));
    // The first write has reached the box and not been answered yet.
    await waitFor(() => expect(puts()).toHaveLength(1));
    expect(puts()[0].status).toBe(0);
    flip("Clima");
    act(() => timers.fire(450));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(puts()).toHaveLength(1);
    await waitFor(() => expect(puts()).toHaveLength(2), { timeout: 3000 });
    expect((puts()[1].body as { content: Record<string, boolean> }).content).toMatchObject({
      agenda: false,
      weather: true,
    });
    expect(planner(box.current).briefing.settings.content).toMatchObject({ weather: true });
  });

  it("after a failed read shows Reintentar, keeps the controls off and writes nothing", async () => {
    planner(box.current).briefing.failLoad = true;
    const timers = manualTimers();
    render(<BriefingPanel timers={timers} />);
    expect(await screen.findByText("No pude cargar la configuración")).toBeTruthy();
    flip("Briefing activo");
    flip("Agenda");
    expect(timers.delays()).not.toContain(450);
    expect(puts()).toHaveLength(0);
    planner(box.current).briefing.failLoad = false;
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await waitFor(() =>
      expect(screen.getByRole("switch", { name: "Agenda" })).toHaveProperty("disabled", false),
    );
  });

  it("clamps the minute, shows it with two digits and saves it", async () => {
    planner(box.current).briefing.settings.triggers = {
      ...(planner(box.current).briefing.settings.triggers as object),
      scheduled: { enabled: true, hour: 9, minute: 0, channels: ["telegram"] },
    };
    const timers = await mounted();
    const minute = screen.getByRole("textbox", { name: "Minuto" });
    fireEvent.change(minute, { target: { value: "75" } });
    fireEvent.blur(minute);
    expect(minute).toHaveProperty("value", "59");
    act(() => timers.fire(450));
    await waitFor(() => expect(puts()).toHaveLength(1));
    expect(puts()[0].body).toMatchObject({ triggers: { scheduled: { minute: 59 } } });
  });

  it("refuses a second run 20 s into a 60 s cool-down without asking the box", async () => {
    let clock = Date.parse("2026-03-10T12:00:00Z");
    await mounted(() => clock);
    fireEvent.click(screen.getByRole("button", { name: "Generar de nuevo" }));
    expect(await screen.findByText(/Briefing en marcha/)).toBeTruthy();
    clock += 20_000;
    fireEvent.click(screen.getByRole("button", { name: "Generar de nuevo" }));
    expect(await screen.findByText("Espera 40 s antes de volver a generarlo.")).toBeTruthy();
    expect(box.current.requests("POST", "briefing/run-now")).toHaveLength(1);
    expect(box.current.requests("POST", "briefing/run-now")[0].query).toEqual({ force: "true" });
  });

  it("shows the voice alert, the pipeline lines and the last run", async () => {
    const state = planner(box.current).briefing;
    state.tts = { status: "down", engine: "kokoro", reason: "sin GPU" };
    state.pipeline = {
      overall: "degraded",
      tts: { status: "down" },
      telegram_bot: { status: "up", bots_active: 2 },
      beat: {},
    };
    state.lastRun = {
      created_at: new Date(Date.now() - 5 * 60_000).toISOString(),
      manual_retrigger: true,
      delivery_status: { voice: { status: "fail", error: "mudo" }, telegram: { status: "ok" } },
      content_preview: "Hoy llueve.",
    };
    await mounted();
    expect(
      await screen.findByText(
        "El motor TTS (kokoro) no responde — sin GPU. El briefing seguirá entregándose por Telegram y texto.",
      ),
    ).toBeTruthy();
    expect(await screen.findByText("Voz (TTS): caído — sin razón")).toBeTruthy();
    expect(screen.getByText("Bot Telegram: 2 activo(s)")).toBeTruthy();
    expect(screen.getByText("Scheduler: sin datos")).toBeTruthy();
    expect(await screen.findByText("con errores")).toBeTruthy();
    expect(screen.getByText("Manual")).toBeTruthy();
    expect(screen.getByTitle("mudo")).toBeTruthy();
  });

  it("reads the voice's health every minute and the pipeline's every 30 s, until closed", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    try {
      const reads = () => ({
        tts: box.current.requests("GET", "briefing/tts-health").length,
        pipeline: box.current.requests("GET", "briefing/pipeline-health").length,
      });
      const panel = render(<BriefingPanel timers={manualTimers()} />);
      await untilSettled(() => expect(reads()).toEqual({ tts: 1, pipeline: 1 }));
      for (const [ms, after] of [
        [PIPELINE_POLL_MS, { tts: 1, pipeline: 2 }],
        [TTS_POLL_MS - PIPELINE_POLL_MS, { tts: 2, pipeline: 3 }],
      ] as const) {
        await act(() => vi.advanceTimersByTimeAsync(ms));
        await untilSettled(() => expect(reads()).toEqual(after));
      }
      panel.unmount();
      await act(() => vi.advanceTimersByTimeAsync(5 * TTS_POLL_MS));
      expect(reads()).toEqual({ tts: 2, pipeline: 3 });
    } finally {
      vi.useRealTimers();
    }
  });
});
