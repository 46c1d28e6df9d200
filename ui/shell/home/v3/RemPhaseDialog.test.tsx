// The nightly run on the v3 home as the box reports it over the notifications socket: the dialog's
// clock, step and log, sending it to the background and stopping the run.
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { notificationScene } from "../../../testing/notificationScene";
import { createScriptedVoice, ScriptedVoiceProvider } from "../../../voice";
import { silentOff } from "./homeFixtures";
import { createV3HomePage } from "./V3HomePage";

const scene = notificationScene();
const Home = createV3HomePage();

// Only the clock and the dialog's second tick are faked: the socket and requests run for real.
beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["Date", "setInterval", "clearInterval"] });
  vi.setSystemTime(new Date(2026, 11, 16, 2, 10, 0));
  await scene.signIn("p-ana");
});
afterEach(() => vi.useRealTimers());

// Testing Library's own waitFor polls on setInterval, which these tests fake.
const settled = (check: () => void) =>
  vi.waitFor(async () => {
    await act(async () => undefined);
    check();
  });
const passes = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
const seconds = (h: number, m: number, s: number) =>
  new Date(2026, 11, 16, h, m, s).getTime() / 1000;

function HomeOnTheBox() {
  const nce = scene.notifications.useNceStatus();
  return (
    <Home nombre="Ana" agente="Yumo" nce={nce} silencio={silentOff} onChat={() => undefined} />
  );
}

async function homeWithSocket() {
  const { NotificationProvider } = scene.notifications;
  render(
    <ScriptedVoiceProvider script={createScriptedVoice()}>
      <NotificationProvider profileId="p-ana">
        <HomeOnTheBox />
      </NotificationProvider>
    </ScriptedVoiceProvider>,
  );
  const socket = await scene.box.waitForSocket(1);
  return socket;
}

const dialog = () => screen.queryByRole("dialog");
const orb = () => screen.getByRole("button", { name: "Hablar con Yumo" });

describe("RemPhaseDialog on the v3 home", () => {
  it("shows the elapsed time, the step and the last four log lines with their times", async () => {
    const socket = await homeWithSocket();
    socket.send({ type: "nce.run_started", users_total: 1, ts: seconds(2, 10, 0) });
    socket.send({ type: "nce.user_started", profile_name: "Ana", ts: seconds(2, 10, 2) });
    socket.send({ type: "nce.step_started", current_step: 1, ts: seconds(2, 10, 3) });
    socket.send({ type: "nce.step_completed", current_step: 1, ts: seconds(2, 10, 40) });
    // A stamp in milliseconds reads the same as one in seconds.
    socket.send({ type: "nce.step_started", current_step: 2, ts: seconds(2, 11, 1) * 1000 });
    await settled(() => expect(dialog()).not.toBeNull());
    await settled(() =>
      expect(screen.getByText(/^Mientras tanto/).textContent).toBe(
        "Mientras tanto no puedo escucharte. Ahora: detectando patrones de comportamiento.",
      ),
    );
    expect(within(dialog() as HTMLElement).getByRole("heading").textContent).toBe(
      "Fase REM · 0:00",
    );
    passes(65_000);
    expect(within(dialog() as HTMLElement).getByRole("heading").textContent).toBe(
      "Fase REM · 1:05",
    );
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("40");
    expect([...screen.getByLabelText("Registro").children].map((li) => li.textContent)).toEqual([
      "02:10:02  ▸ Ana: recolectando datos del día",
      "02:10:03  Paso 1/5 · Extrayendo hechos del día",
      "02:10:40  ✓ Paso 1 completado",
      "02:11:01  Paso 2/5 · Detectando patrones de comportamiento",
    ]);
    expect(orb().style.opacity).toBe("0.35");
    expect(orb().dataset.mood).toBe("busy");
  });

  it("stays hidden once sent to the background until the run ends, and shows at the next run", async () => {
    const socket = await homeWithSocket();
    socket.send({ type: "nce.run_started", users_total: 1 });
    await settled(() => expect(dialog()).not.toBeNull());
    fireEvent.keyDown(window, { key: "Escape" });
    expect(dialog()).toBeNull();
    expect(orb().style.opacity).toBe("1");
    socket.send({ type: "nce.step_started", current_step: 3 });
    await settled(() => expect(orb().dataset.mood).toBe("busy"));
    expect(dialog()).toBeNull();
    socket.send({ type: "nce.finished", summary: {} });
    await settled(() => expect(orb().dataset.mood).toBe(""));
    socket.send({ type: "nce.run_started", users_total: 1 });
    await settled(() => expect(dialog()).not.toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Seguir en segundo plano" }));
    expect(dialog()).toBeNull();
  });

  it("posts nce/stop when asked to stop the run", async () => {
    const socket = await homeWithSocket();
    socket.send({ type: "nce.run_started", users_total: 1 });
    await settled(() => expect(dialog()).not.toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Detener proceso" }));
    await settled(() => expect(scene.box.requests("POST", "nce/stop")).toHaveLength(1));
  });

  it("shows an empty bar, never NaN, for a run without a count of steps", async () => {
    scene.box.state.nce = { is_running: true, current_step: 2, total_steps: 0 };
    await homeWithSocket();
    await settled(() => expect(dialog()).not.toBeNull());
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("0");
    expect(screen.getByText(/^Mientras tanto/).textContent).toBe(
      "Mientras tanto no puedo escucharte.",
    );
  });
});
