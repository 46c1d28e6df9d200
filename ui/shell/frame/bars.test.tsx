// The voice bars and the title bar as a user meets them: what shows when, and what a press does.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createScriptedVoice, ScriptedVoiceProvider, type ScriptedVoice } from "../../voice";
import { fakeHostForTest } from "../../testing/fakeHost";
import { ClassicVoiceNowBar } from "./ClassicVoiceNowBar";
import { V3AccountMenu } from "./V3AccountMenu";
import { V3Nav } from "./V3Nav";
import { V3TitleBar } from "./V3TitleBar";
import { V3VoiceNowBar } from "./V3VoiceNowBar";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function withVoice(script: ScriptedVoice, children: ReactNode) {
  return render(<ScriptedVoiceProvider script={script}>{children}</ScriptedVoiceProvider>);
}

const passes = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe("ClassicVoiceNowBar", () => {
  it("shows the turn, stays 5.5 s after the answer, fades out over 320 ms and opens landing", () => {
    vi.useFakeTimers();
    const voice = createScriptedVoice();
    const onOpenLanding = vi.fn();
    withVoice(
      voice,
      <ClassicVoiceNowBar activeTab="chat" onOpenLanding={onOpenLanding} narrow={false} />,
    );
    expect(screen.queryByTitle("Toca para abrir la conversación en Inicio")).toBeNull();

    act(() => voice.set({ state: "listening" }));
    expect(screen.getByText("Escuchando…")).toBeTruthy();
    act(() =>
      voice.set({ state: "speaking", transcript: "qué hora es", response: "Son las tres" }),
    );
    expect(screen.getByText("qué hora es").className).toContain("italic");
    act(() => voice.set({ state: "idle" }));
    passes(5_499);
    const bar = screen.getByTitle("Toca para abrir la conversación en Inicio");
    fireEvent.click(bar);
    expect(onOpenLanding).toHaveBeenCalledOnce();
    passes(1);
    expect(bar.style.opacity).toBe("0");
    passes(320);
    expect(screen.queryByTitle("Toca para abrir la conversación en Inicio")).toBeNull();
  });

  it("never shows on the landing tab, which holds the conversation itself", () => {
    const voice = createScriptedVoice({ state: "listening" });
    withVoice(
      voice,
      <ClassicVoiceNowBar activeTab="landing" onOpenLanding={vi.fn()} narrow={false} />,
    );
    expect(screen.queryByText("Escuchando…")).toBeNull();
  });
});

describe("V3VoiceNowBar", () => {
  const mount = (voice: ScriptedVoice, tab: "chat" | "landing" | "items" = "items") => {
    const onInicio = vi.fn();
    withVoice(voice, <V3VoiceNowBar tab={tab} agente="Velmora" onInicio={onInicio} />);
    return onInicio;
  };
  const bar = () => screen.queryByRole("region", { name: "Voz" });

  it("follows the engine through a turn and stays 6 s in listo, closable", () => {
    vi.useFakeTimers();
    const voice = createScriptedVoice();
    const onInicio = mount(voice);
    expect(bar()).toBeNull();
    act(() => voice.set({ state: "listening" }));
    expect(bar()?.dataset.modo).toBe("oye");
    expect(bar()?.style.bottom).toBe("26px");
    fireEvent.click(screen.getByText("Detener"));
    expect(voice.callNames()).toEqual(["interrupt"]);
    act(() => voice.set({ state: "processing", transcript: "hola" }));
    expect(bar()?.dataset.modo).toBe("piensa");
    act(() => voice.set({ state: "speaking", response: "Hola, ¿qué tal?" }));
    expect(bar()?.dataset.modo).toBe("habla");
    act(() => voice.set({ state: "idle" }));
    expect(bar()?.dataset.modo).toBe("listo");
    fireEvent.click(screen.getByText("Volver a Inicio"));
    expect(onInicio).toHaveBeenCalledOnce();
    passes(6_000);
    expect(bar()).toBeNull();

    act(() => voice.set({ state: "speaking" }));
    act(() => voice.set({ state: "idle" }));
    fireEvent.click(screen.getByLabelText("Cerrar"));
    expect(bar()).toBeNull();
  });

  it("in a conversation waits in oye, and Terminar ends it before interrupting", () => {
    const voice = createScriptedVoice({ conversationMode: true });
    mount(voice, "chat");
    expect(bar()?.dataset.modo).toBe("oye");
    expect(bar()?.style.bottom).toBe("100px");
    expect(screen.getByText("Plática · Te escucho")).toBeTruthy();
    fireEvent.click(screen.getByText("Terminar"));
    expect(voice.calls).toEqual([
      { name: "setConversationMode", args: [false] },
      { name: "interrupt", args: [] },
    ]);
  });

  it("stays off the landing tab", () => {
    mount(createScriptedVoice({ state: "speaking" }), "landing");
    expect(bar()).toBeNull();
  });
});

describe("V3TitleBar", () => {
  const press = (element: Element, detail: number) =>
    fireEvent.mouseDown(element, { button: 0, detail });
  const flush = () => act(async () => undefined);

  it("drags on a press, maximises once on a double press, and never from its buttons", async () => {
    const host = fakeHostForTest("main");
    render(<V3TitleBar detalle="Espacio de Ana" avisos={[]} />);
    const bar = screen.getByText("Velmora").closest("header") as HTMLElement;
    press(bar, 1);
    press(bar, 2);
    const minimise = screen.getByLabelText("Minimizar");
    press(minimise, 1);
    press(minimise, 2);
    fireEvent.click(minimise);
    await flush();
    expect(host.callsTo("shell.window.start_dragging")).toHaveLength(1);
    expect(host.callsTo("shell.window.toggle_maximize")).toHaveLength(1);
    expect(host.callsTo("shell.window.minimize")).toHaveLength(1);
    fireEvent.click(screen.getByLabelText("Cerrar"));
    await flush();
    expect(host.callsTo("shell.window.close")).toHaveLength(1);
  });

  it("shows the product, the detail and only the first two notices with their actions", () => {
    const retry = vi.fn();
    render(
      <V3TitleBar
        detalle="Espacio de Ana"
        avisos={[
          { cls: "mal", t: "Sin conexión", acc: "Reintentar", go: retry },
          { cls: "vivo", t: "Fase REM · x", acc: "Detener" },
          { cls: "atento", t: "En silencio", acc: "Quitar" },
        ]}
      />,
    );
    expect(screen.getByText("Espacio de Ana")).toBeTruthy();
    expect(screen.getByText("Fase REM · x")).toBeTruthy();
    expect(screen.queryByText("En silencio")).toBeNull();
    fireEvent.click(screen.getByText("Reintentar"));
    expect(retry).toHaveBeenCalledOnce();
  });
});

describe("V3AccountMenu", () => {
  it("focuses the first entry, wraps with the arrows, and Escape hands focus back", () => {
    const onClose = vi.fn();
    const run = vi.fn();
    const returnFocus = { current: document.createElement("button") };
    document.body.append(returnFocus.current);
    render(
      <V3AccountMenu
        entries={["Uno", "Dos", "Tres"].map((label) => ({ id: label, label, run }))}
        onClose={onClose}
        returnFocus={returnFocus}
      />,
    );
    const items = screen.getAllByRole("menuitem");
    const menu = screen.getByRole("menu", { name: "Tu cuenta" });
    expect(document.activeElement).toBe(items[0]);
    fireEvent.keyDown(menu, { key: "ArrowUp" });
    expect(document.activeElement).toBe(items[2]);
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(document.activeElement).toBe(items[0]);
    fireEvent.keyDown(menu, { key: "Escape" });
    expect(onClose).toHaveBeenCalledOnce();
    expect(document.activeElement).toBe(returnFocus.current);

    fireEvent.pointerDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(2);
    fireEvent.click(items[1]);
    expect(run).toHaveBeenCalledOnce();
    returnFocus.current.remove();
  });
});

describe("V3Nav", () => {
  it("badges only counters above zero and sends Ctrl+K for the search", () => {
    const keys: string[] = [];
    const onKey = (event: KeyboardEvent) =>
      keys.push(`${event.ctrlKey ? "Ctrl+" : ""}${event.key}`);
    window.addEventListener("keydown", onKey);
    render(
      <V3Nav
        tab="landing"
        onTab={vi.fn()}
        permitidas={[]}
        counts={{ pendientes: 3, perdidos: -2 }}
        agente="Velmora"
        nombre="Ana"
        rol="Dueño"
        onTalk={vi.fn()}
        account={[]}
      />,
    );
    expect(screen.getByLabelText("3 sin atender").textContent).toBe("3");
    expect(screen.queryByLabelText("-2 sin atender")).toBeNull();
    fireEvent.click(screen.getByText("Buscar en Mi Nube"));
    window.removeEventListener("keydown", onKey);
    expect(keys).toEqual(["Ctrl+k"]);
  });
});
