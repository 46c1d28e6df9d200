import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { initialNceState } from "./nce";
import type { NceStatus } from "./useNceStatus";
import { NceOverlay } from "./NceOverlay";
import { NotificationPanel, type PanelNotification } from "./NotificationPanel";
import { NotificationToast } from "./NotificationToast";
import { RemPill } from "./RemPill";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const item = (
  id: string,
  read: boolean,
  extra: Partial<PanelNotification> = {},
): PanelNotification => ({
  id,
  type: "task_assigned",
  content: `Contenido ${id}`,
  created_at: new Date().toISOString(),
  read_at: read ? new Date().toISOString() : null,
  ...extra,
});

describe("NotificationPanel", () => {
  it.each([
    [[], "Sin actividad reciente"],
    [[item("a", false), item("b", false), item("c", true)], "2 sin leer"],
    [[item("a", true)], "Todo al día"],
  ])("sums up %j as %s", (list, summary) => {
    render(
      <NotificationPanel
        notifications={list}
        onClose={() => undefined}
        onMarkRead={() => undefined}
      />,
    );
    expect(screen.getByText(summary)).toBeTruthy();
    expect(screen.queryByText("Estás al día") !== null).toBe(list.length === 0);
  });

  it("expands a row, marks only an unread one read, and closes on Escape", () => {
    const onMarkRead = vi.fn();
    const onClose = vi.fn();
    const unread = item("u1", false, { metadata_json: '{"task_id":"task-1234567890abcdef"}' });
    render(
      <NotificationPanel
        notifications={[unread, item("r1", true)]}
        onClose={onClose}
        onMarkRead={onMarkRead}
      />,
    );
    fireEvent.click(screen.getByText("Contenido u1"));
    expect(onMarkRead).toHaveBeenCalledWith("u1");
    expect(screen.getByText("task-1234567…")).toBeTruthy();
    fireEvent.click(screen.getByText("Contenido r1"));
    expect(onMarkRead).toHaveBeenCalledTimes(1);
    // The press goes where a key goes: to the focus, which the panel took when it opened.
    fireEvent.keyDown(document.activeElement ?? document, { key: "Escape" });
    expect(onClose).toHaveBeenCalled();
  });
});

describe("NotificationToast", () => {
  it("cuts long content, closes by itself after 8 s and then marks the notification read", () => {
    vi.useFakeTimers();
    const onDismiss = vi.fn();
    const onMarkRead = vi.fn();
    const content = "x".repeat(250);
    render(
      <NotificationToast
        notification={{ type: "daily_briefing", id: "n9", content, sender_name: "Ana" }}
        onDismiss={onDismiss}
        onMarkRead={onMarkRead}
      />,
    );
    expect(screen.getByText("Briefing del dia")).toBeTruthy();
    expect(screen.getByText(`${"x".repeat(197)}...`)).toBeTruthy();
    expect(screen.getByText("De: Ana")).toBeTruthy();
    act(() => vi.advanceTimersByTime(8000));
    expect(onDismiss).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(300));
    expect(onDismiss).toHaveBeenCalledTimes(1);
    expect(onMarkRead).toHaveBeenCalledWith("n9");
  });

  it("shows nothing for a notification without content", () => {
    const { container } = render(
      <NotificationToast notification={{ type: "info" }} onDismiss={() => undefined} />,
    );
    expect(container.innerHTML).toBe("");
  });
});

const nce = (patch: Partial<NceStatus> = {}): NceStatus => ({
  ...initialNceState,
  isRunning: true,
  stop: vi.fn(async () => undefined),
  ...patch,
});

describe("NceOverlay and RemPill", () => {
  it("asks before stopping and stops only on Detener", () => {
    const status = nce({ currentStep: 2, stepLabel: "Detectando patrones de comportamiento" });
    render(<NceOverlay status={status} />);
    expect(screen.getByText("Paso 2 de 5", { exact: false })).toBeTruthy();
    fireEvent.click(screen.getByText("Detener proceso"));
    fireEvent.click(screen.getByText("Continuar"));
    expect(status.stop).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Detener proceso"));
    fireEvent.click(screen.getByText("Detener"));
    expect(status.stop).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(document.activeElement as HTMLElement, { key: "Escape" })],
    ["Continuar", () => fireEvent.click(screen.getByRole("button", { name: "Continuar" }))],
  ])(
    "starts the stop question on «Continuar»; %s puts the focus back on its button",
    async (_, back) => {
      const status = nce();
      render(<NceOverlay status={status} />);
      const ask = () => screen.getByRole("button", { name: "Detener proceso" });
      ask().focus();
      fireEvent.click(ask());
      expect(document.activeElement).toBe(screen.getByRole("button", { name: "Continuar" }));
      back();
      expect(screen.queryByRole("alertdialog")).toBeNull();
      await waitFor(() => expect(document.activeElement).toBe(ask()));
      expect(status.stop).not.toHaveBeenCalled();
    },
  );

  it("shows the last six log lines and the initialising step", () => {
    const logs = Array.from({ length: 8 }, (_, i) => ({
      ts: i,
      text: `línea ${i}`,
      kind: "info" as const,
    }));
    render(<NceOverlay status={nce({ logs })} />);
    expect(screen.getByText("Inicializando", { exact: false })).toBeTruthy();
    expect(screen.queryByText("línea 1")).toBeNull();
    expect(screen.getByText("línea 2")).toBeTruthy();
    expect(screen.getByText("línea 7")).toBeTruthy();
  });

  it.each([
    [60, "2:00"],
    [200, "0:00"],
  ])("after %i s the pill shows %s left", (seconds, left) => {
    const onExpandFull = vi.fn();
    render(
      <RemPill
        status={nce({ startedAt: Date.now() - seconds * 1000 })}
        onExpandFull={onExpandFull}
      />,
    );
    fireEvent.click(screen.getByText("Fase REM"));
    expect(screen.getByText(`${left} restantes`)).toBeTruthy();
    fireEvent.click(screen.getByText("Ver detalle completo"));
    expect(onExpandFull).toHaveBeenCalled();
  });
});
