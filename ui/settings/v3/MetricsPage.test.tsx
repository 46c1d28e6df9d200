import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { metricsControls } from "../../../tests/fakebox";
import { AssistantConfigProvider } from "../../shell/client";
import { signedInPageBox } from "../../testing/signedInPage";
import { untilSettled } from "../../testing/untilSettled";
import { pageLiveMetrics } from "../liveMetrics";
import { MetricsPage } from "./MetricsPage";

const box = signedInPageBox();

const mount = (onStartChat = vi.fn()) =>
  render(
    <AssistantConfigProvider>
      <MetricsPage onStartChat={onStartChat} />
    </AssistantConfigProvider>,
  );

describe("the metrics page against the fake box", () => {
  it("turns hot at 83 °C and asks the assistant with the figures", async () => {
    metricsControls(box.current).overrides = {
      gpu: { name: "NVIDIA GeForce RTX 4090", temperature_c: 83, usage_percent: 64 },
    };
    const onStartChat = vi.fn();
    mount(onStartChat);
    await untilSettled(() =>
      expect(screen.getByText("Carga alta · la tarjeta de video está a 83 °C")).toBeTruthy(),
    );
    expect(screen.getByText("RTX 4090 · 83 °C")).toBeTruthy();
    expect(screen.getByText("Caliente")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "¿Qué tan caliente está la caja?" }));
    expect(onStartChat.mock.calls[0][0]).toContain("RTX 4090) está al 64 % y a 83 °C");
  });

  it("shows the shared minute at once on a remount", async () => {
    mount();
    await untilSettled(() => expect(pageLiveMetrics.getState().samples.length).toBeGreaterThan(0));
    cleanup();
    const asked = box.current.requests("GET", "system/metrics").length;
    mount();
    // The cards hold figures before the box answered anything new.
    expect(screen.getByRole("region", { name: "Procesador" }).textContent).toMatch(/\d+ %/);
    expect(box.current.requests("GET", "system/metrics").length).toBeLessThanOrEqual(asked + 1);
  });

  it("offers the live view for a box that keeps no history", async () => {
    metricsControls(box.current).history = "absent";
    mount();
    fireEvent.click(screen.getByRole("tab", { name: "1 hora" }));
    await untilSettled(() =>
      expect(screen.getByText("Tu caja todavía no guarda historial")).toBeTruthy(),
    );
    fireEvent.click(screen.getByRole("button", { name: "Ver en vivo" }));
    expect(screen.getByRole("tab", { name: "1 min" }).getAttribute("aria-selected")).toBe("true");
    expect(screen.getByText("En vivo · cada segundo")).toBeTruthy();
  });

  it("draws the history and tells an empty one apart", async () => {
    mount();
    fireEvent.click(screen.getByRole("tab", { name: "24 horas" }));
    await untilSettled(() => expect(screen.getByText("Guardado en tu caja")).toBeTruthy());
    await untilSettled(() =>
      expect(
        screen.getByRole("img", { name: "GPU" }).querySelector("path.mt-line")?.getAttribute("d"),
      ).toMatch(/^M/),
    );
    cleanup();
    metricsControls(box.current).history = "empty";
    mount();
    fireEvent.click(screen.getByRole("tab", { name: "31 días" }));
    await untilSettled(() => expect(screen.getByText("Todavía no hay historial")).toBeTruthy());
  });

  it("fills the table of a stored period from its averages and highest values", async () => {
    const to = Math.floor(Date.now() / 1000);
    const point = (t: number, avg: number, max: number) => ({
      t,
      cpu_avg: avg,
      cpu_max: max,
      mem_avg: 40,
      mem_max: 41,
      gpu_avg: 10,
      gpu_max: 12,
      vram_avg: 30,
      vram_max: 31,
      temp_avg: 50,
      temp_max: 55,
    });
    box.current.scriptAlways("GET", "system/metrics/history", {
      body: {
        from: to - 3600,
        to,
        step_s: 60,
        since: to - 7200,
        points: [point(to - 120, 20, 70), point(to - 60, 30, 35)],
      },
    });
    mount();
    fireEvent.click(screen.getByRole("tab", { name: "1 hora" }));
    await untilSettled(() => expect(screen.getByText("Guardado en tu caja")).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "Ver tabla" }));
    const cpu = await untilSettled(() => {
      const row = screen.getByRole("cell", { name: "Procesador" }).closest("tr");
      expect(row?.textContent).toContain("25 %");
      return row;
    });
    expect([...(cpu?.querySelectorAll("td") ?? [])].map((td) => td.textContent)).toEqual([
      "Procesador",
      expect.stringMatching(/^\d+ %$/),
      "25 %",
      "70 %",
      "—",
    ]);
  });
});
