// The classic dashboard against the fake box, its 5 s polling on a fake clock: the sparklines'
// history, a box that stops answering, the source badge, and the questions it sends to chat.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { metricsAnswer } from "../../../tests/fakebox/routes/shell";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { untilSettled } from "../../testing/untilSettled";
import { AssistantConfigProvider } from "../client";
import { ClassicDashboard } from "./ClassicDashboard";

let box: FakeBox;
const asks = () => box.requests("GET", "system/metrics").length;
const waitFor = untilSettled;
const tile = (name: string) => screen.getByRole("listitem", { name });
const pointsOf = (name: string) =>
  within(tile(name)).getByTestId("sparkline").getAttribute("points")?.split(" ") ?? [];

beforeEach(async () => {
  box = await signedInBox();
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  await closeBox(box);
});

function mount() {
  const onSearch = vi.fn();
  const view = render(
    <AssistantConfigProvider>
      <ClassicDashboard onSearch={onSearch} dark={false} />
    </AssistantConfigProvider>,
  );
  return { onSearch, view };
}

/** Lets the next poll go out and waits until the box has answered `count` asks in all. */
async function pollUntil(count: number) {
  await act(() => vi.advanceTimersByTimeAsync(5000));
  await waitFor(() => expect(asks()).toBe(count));
}

describe("the system status card", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  });

  it("asks every 5 s and draws only the latest 48 answers, starting empty at each mount", async () => {
    const first = mount();
    await waitFor(() => expect(asks()).toBe(1));
    for (let n = 2; n <= 50; n += 1) await pollUntil(n);
    await waitFor(() => expect(pointsOf("CPU")).toHaveLength(48));
    for (const name of ["Memoria", "GPU", "VRAM"]) expect(pointsOf(name)).toHaveLength(48);
    expect(screen.getByText("Host real · linux")).toBeTruthy();

    first.view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(asks()).toBe(50);
    mount();
    await waitFor(() => expect(pointsOf("CPU")).toHaveLength(1));
  }, 60_000);

  it("reads a failure as no contact until the next answer, keeping the drawn samples", async () => {
    box.script("GET", "system/metrics", {
      body: metricsAnswer({ cpu: { usage_percent: 95 } }),
    });
    mount();
    await waitFor(() => expect(screen.getByText("Sistema bajo presión")).toBeTruthy());
    expect(tile("CPU").getAttribute("data-severity")).toBe("red");

    box.script(
      "GET",
      "system/metrics",
      { status: 500, body: { detail: "caído" } },
      { abort: true },
    );
    await pollUntil(2);
    await waitFor(() => expect(screen.getByText("Sistema sin contacto")).toBeTruthy());
    expect(screen.getByText("reintentando…")).toBeTruthy();
    expect(screen.getByText("Sin conexión")).toBeTruthy();
    expect(pointsOf("CPU")).toHaveLength(1);
    await pollUntil(3);
    expect(screen.getByText("Sin conexión")).toBeTruthy();
    expect(pointsOf("CPU")).toHaveLength(1);

    await pollUntil(4);
    await waitFor(() => expect(screen.getByText("Host real · linux")).toBeTruthy());
    expect(screen.queryByText("Sistema sin contacto")).toBeNull();
    expect(pointsOf("CPU")).toHaveLength(2);
  });

  it.each<[string, Record<string, unknown>, string | null]>([
    [
      "the host agent on its platform",
      { source: "host-agent", platform: "windows" },
      "Host real · windows",
    ],
    [
      "the host agent with no platform",
      { source: "host-agent", platform: null },
      "Host real · native",
    ],
    ["another source", { source: "psutil" }, "Modo degradado · revisar agente"],
    ["no source at all", { source: null }, null],
  ])("badges %s", async (_, overrides, badge) => {
    box.scriptAlways("GET", "system/metrics", { body: metricsAnswer(overrides) });
    mount();
    await waitFor(() => expect(screen.getByText("Sistema saludable")).toBeTruthy());
    for (const text of ["Host real", "Modo degradado", "Sin conexión"]) {
      const shown = screen.queryByText(new RegExp(text));
      if (badge?.startsWith(text)) expect(shown?.textContent).toBe(badge);
      else expect(shown).toBeNull();
    }
  });

  it("shows a box that sends strings, nulls and no blocks as unknown tiles with dashes", async () => {
    box.scriptAlways("GET", "system/metrics", {
      body: { cpu: { usage_percent: "12", cores: null }, gpu: "RTX", source: "host-agent" },
    });
    mount();
    await waitFor(() => expect(screen.getByText("Host real · native")).toBeTruthy());
    expect(screen.getByText("Sistema sin contacto")).toBeTruthy();
    for (const name of ["CPU", "Memoria", "GPU", "VRAM"]) {
      expect(tile(name).getAttribute("data-severity")).toBe("unknown");
    }
    expect(within(tile("CPU")).getByText("—")).toBeTruthy();
    expect(within(tile("GPU")).getByText("No detectada")).toBeTruthy();
  });
});

describe("the questions for chat", () => {
  it("sends a suggestion or a typed question trimmed, and nothing for a blank one", async () => {
    const { onSearch } = mount();
    const field = await untilSettled(() =>
      screen.getByRole("textbox", { name: "Pregúntale algo a tu Velmora..." }),
    );
    fireEvent.focus(field);
    fireEvent.click(screen.getByRole("button", { name: "¿Qué reuniones tengo esta semana?" }));
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.submit(field);
    fireEvent.change(field, { target: { value: "  ¿Qué tengo mañana?  " } });
    fireEvent.submit(field);
    fireEvent.click(screen.getByRole("button", { name: /Explorar Memoria/ }));
    expect(onSearch.mock.calls).toEqual([
      ["¿Qué reuniones tengo esta semana?"],
      ["¿Qué tengo mañana?"],
      ["Muéstrame lo que tienes en memoria sobre mí"],
    ]);
  });

  it("lists the suggestions only while focused and empty, and closes them 150 ms after a blur", async () => {
    mount();
    const field = await untilSettled(() =>
      screen.getByRole("textbox", { name: /Pregúntale algo/ }),
    );
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const list = () => screen.queryByRole("list", { name: "Sugerencias" });
    fireEvent.focus(field);
    expect(
      within(screen.getByRole("list", { name: "Sugerencias" })).getAllByRole("button"),
    ).toHaveLength(4);
    fireEvent.change(field, { target: { value: "h" } });
    expect(list()).toBeNull();
    fireEvent.change(field, { target: { value: "" } });
    fireEvent.blur(field);
    act(() => vi.advanceTimersByTime(149));
    expect(list()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(list()).toBeNull();
  });
});
