import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { UseAuth } from "../../shell/client";
import type { ClassicSettingsPanels } from "../types";
import { ClassicSettingsPage, PANEL_FADE_MS } from "./ClassicSettingsPage";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const panels = {
  tasks: () => <p>panel de tareas</p>,
  briefing: () => <p>panel del briefing</p>,
  notifications: () => <p>panel de avisos</p>,
} as unknown as ClassicSettingsPanels;

describe("the classic settings' sections", () => {
  it.each([
    ["back to the open one within the fade", ["Tareas", "Briefing"], "panel del briefing"],
    ["on to a third within the fade", ["Tareas", "Notificaciones"], "panel de avisos"],
  ])("shows the last section chosen: %s", (_, clicks, shown) => {
    vi.useFakeTimers();
    render(
      <ClassicSettingsPage
        auth={{ useCase: "home", profile: null } as unknown as UseAuth}
        dark={false}
        onTab={() => undefined}
        initialSection="briefing"
        onClose={() => undefined}
        panels={panels}
      />,
    );
    for (const label of clicks)
      fireEvent.click(screen.getByRole("button", { name: new RegExp(`^${label}`) }));
    act(() => vi.advanceTimersByTime(PANEL_FADE_MS * 3));
    expect(screen.getByText(shown)).toBeTruthy();
    expect(screen.queryByText("panel de tareas")).toBeNull();
  });
});
