import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { preferenceControls } from "../../tests/fakebox";
import { integrationsControls } from "../../tests/fakebox/routes/integrations";
import type { UseAuth } from "../shell/client";
import { signedInPageBox } from "../testing/signedInPage";
import { untilSettled } from "../testing/untilSettled";
import { AppearancePanel } from "./classic/AppearancePanel";
import { NotificationsPanel } from "./classic/NotificationsPanel";
import { V3AppearanceSection } from "./v3/V3AppearanceSection";
import { V3NotificationsSection } from "./v3/V3NotificationsSection";

const box = signedInPageBox();
const auth = {} as UseAuth;
const classicProps = { auth, dark: false, isAdmin: true, onClose: () => undefined };
const v3Props = (avisa = vi.fn(), onTab = vi.fn()) => ({
  agente: "Velmora",
  auth,
  onTab,
  avisa,
  pide: () => undefined,
});
const puts = (path: string) => box.current.requests("PUT", path).map((r) => r.body);

describe("the classic notifications", () => {
  it("puts one category at a time and turns a refused one back with its text", async () => {
    render(<NotificationsPanel {...classicProps} />);
    const iot = await untilSettled(() => {
      const found = screen.getByRole("switch", { name: "Casa inteligente" }) as HTMLInputElement;
      expect(found.checked).toBe(false);
      return found;
    });
    box.current.script("PUT", "settings/notifications", { status: 500, body: { detail: "x" } });
    fireEvent.click(iot);
    await untilSettled(() =>
      expect(screen.getByText("No se pudo guardar. Intenta de nuevo.")).toBeTruthy(),
    );
    expect(iot.checked).toBe(false);
    fireEvent.click(screen.getByRole("switch", { name: "Alarmas" }));
    await untilSettled(() =>
      expect(preferenceControls(box.current).notifications.alarm).toBe(false),
    );
    expect(puts("settings/notifications")).toEqual([{ iot: true }, { alarm: false }]);
  });

  it("saves the presence together on the switch and the slider's release", async () => {
    render(<NotificationsPanel {...classicProps} />);
    const slider = await untilSettled(() =>
      screen.getByRole("slider", { name: "Marcar como ausente tras" }),
    );
    fireEvent.change(slider, { target: { value: "12" } });
    expect(puts("settings/proactive")).toEqual([]);
    fireEvent.pointerUp(slider);
    await untilSettled(() => expect(screen.getByText("Guardado")).toBeTruthy());
    box.current.script("PUT", "settings/proactive", {
      status: 422,
      body: { detail: "Fuera de rango" },
    });
    fireEvent.click(screen.getByRole("switch", { name: "Voz automática al estar presente" }));
    await untilSettled(() => expect(screen.getByText("Fuera de rango")).toBeTruthy());
    expect(puts("settings/proactive")).toEqual([
      { auto_voice_when_present: true, presence_grace_minutes: 12 },
      { auto_voice_when_present: false, presence_grace_minutes: 12 },
    ]);
  });

  it("keeps the sound and voice switches on this computer", () => {
    window.localStorage.setItem("notif_voice", "garbage");
    render(<NotificationsPanel {...classicProps} />);
    const voice = screen.getByRole("switch", { name: "Voz proactiva" }) as HTMLInputElement;
    expect(voice.checked).toBe(true);
    fireEvent.click(voice);
    expect(window.localStorage.getItem("notif_voice")).toBe("false");
  });
});

describe("the v3 notifications", () => {
  it("restores a refused category, puts presence one field at a time and opens the integrations", async () => {
    integrationsControls(box.current).of("p-ana").linked = true;
    const avisa = vi.fn();
    const onTab = vi.fn();
    render(<V3NotificationsSection {...v3Props(avisa, onTab)} />);
    const messages = await untilSettled(() =>
      screen.getByRole("switch", { name: "Mensajes de Velmora" }),
    );
    expect(screen.queryByRole("switch", { name: "Casa inteligente" })).toBeNull();
    box.current.script("PUT", "settings/notifications", { status: 500 });
    fireEvent.click(messages);
    await untilSettled(() => expect(avisa).toHaveBeenCalledWith("No pude guardarlo", "mal"));
    expect(messages.getAttribute("aria-checked")).toBe("true");
    fireEvent.click(screen.getByRole("switch", { name: "Hablar solo si estás cerca" }));
    await untilSettled(() =>
      expect(puts("settings/proactive")).toEqual([{ auto_voice_when_present: false }]),
    );
    fireEvent.click(await untilSettled(() => screen.getByRole("button", { name: "Gestionar" })));
    expect(onTab).toHaveBeenCalledWith("integrations");
    expect(screen.getByText("Conectado")).toBeTruthy();
  });

  it("offers a retry when the notifications cannot be read", async () => {
    box.current.script("GET", "settings/notifications", { status: 500 });
    render(<V3NotificationsSection {...v3Props()} />);
    await untilSettled(() => expect(screen.getByText("No pude leer tus avisos")).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: /Reintentar/ }));
    await untilSettled(() => expect(screen.getByRole("switch", { name: "Alarmas" })).toBeTruthy());
  });
});

describe("the appearance", () => {
  it("keeps the tokens-per-second switch and the classic theme", () => {
    render(<AppearancePanel {...classicProps} />);
    fireEvent.click(screen.getByRole("switch"));
    expect(window.localStorage.getItem("ai_show_tokens_per_sec")).toBe("true");
    fireEvent.click(screen.getByRole("radio", { name: /Neutro/ }));
    expect(screen.getByText("Tema: Neutro · Los cambios se aplican al instante.")).toBeTruthy();
  });

  it("stores the v3 colour at once and follows the system's scheme live", () => {
    const listeners = new Set<() => void>();
    let dark = true;
    vi.spyOn(window, "matchMedia").mockImplementation(
      (query: string) =>
        ({
          media: query,
          get matches() {
            return dark;
          },
          addEventListener: (_: string, listener: () => void) => listeners.add(listener),
          removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
        }) as unknown as MediaQueryList,
    );
    render(<V3AppearanceSection />);
    fireEvent.click(screen.getByRole("radio", { name: /Bosque/ }));
    expect(window.localStorage.getItem("v3_color")).toBe("forest");
    fireEvent.click(screen.getByRole("button", { name: "Como Windows" }));
    expect(window.localStorage.getItem("v3_modo")).toBe("system");
    expect(
      screen.getByText("Como Windows, que ahora está en oscuro: si cambia, cambio con él"),
    ).toBeTruthy();
    dark = false;
    act(() => listeners.forEach((listener) => listener()));
    expect(
      screen.getByText("Como Windows, que ahora está en claro: si cambia, cambio con él"),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Oscuro" }));
    expect(screen.getByText("Aunque Windows cambie")).toBeTruthy();
    vi.restoreAllMocks();
  });
});
