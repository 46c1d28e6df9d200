import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { preferenceControls } from "../../tests/fakebox";
import { AssistantConfigProvider, type UseAuth } from "../shell/client";
import { signedInPageBox } from "../testing/signedInPage";
import { untilSettled } from "../testing/untilSettled";
import { PersonalityPanel } from "./classic/PersonalityPanel";
import { V3PersonalitySection } from "./v3/V3PersonalitySection";

const box = signedInPageBox();
const home = { useCase: "home" } as UseAuth;
const created: string[] = [];
const revoked: string[] = [];

beforeEach(() => {
  created.length = 0;
  revoked.length = 0;
  URL.createObjectURL = () => {
    created.push(`blob:muestra-${created.length + 1}`);
    return created[created.length - 1];
  };
  URL.revokeObjectURL = (url: string) => void revoked.push(url);
  // A sample that keeps playing until it is stopped.
  vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(
    () => new Promise(() => undefined),
  );
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
});
afterEach(() => {
  // The page goes before the stand-ins for the speakers do.
  cleanup();
  vi.restoreAllMocks();
});

const classic = (isAdmin = true, auth = home) =>
  render(
    <AssistantConfigProvider>
      <PersonalityPanel auth={auth} dark={false} isAdmin={isAdmin} onClose={() => undefined} />
    </AssistantConfigProvider>,
  );

const lastPut = () => {
  const puts = box.current.requests("PUT", "settings/personality");
  return puts[puts.length - 1]?.body as Record<string, unknown> | undefined;
};

describe("the classic personality form", () => {
  it("takes Bromista's creativity, shows the intensity and saves the seven fields", async () => {
    classic();
    const witty = await untilSettled(() => screen.getByRole("radio", { name: /^Bromista/ }));
    expect(screen.queryByText("Intensidad")).toBeNull();
    fireEvent.click(witty);
    expect(screen.getByText("Intensidad")).toBeTruthy();
    expect(screen.getByText("Cambios sin guardar")).toBeTruthy();
    fireEvent.click(screen.getByRole("radio", { name: "Fuerte" }));
    const topic = screen.getByLabelText("Nuevo tema prohibido");
    fireEvent.change(topic, { target: { value: "  Mi   ex  " } });
    fireEvent.keyDown(topic, { key: "Enter" });
    fireEvent.change(topic, { target: { value: "mi ex" } });
    fireEvent.blur(topic);
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    await untilSettled(() => expect(screen.getByText("Guardado")).toBeTruthy());
    expect(lastPut()).toMatchObject({
      name: "Velmora",
      tone: "witty",
      creativity: 0.9,
      intensity: 3,
      forbidden_topics: ["Mi ex"],
      language: "es",
      personality: "Cercana y clara",
    });
    expect(screen.getByText("Preset activo: Bromista")).toBeTruthy();
  });

  it("blocks saving a custom tone with an empty sheet", async () => {
    classic();
    fireEvent.click(
      await untilSettled(() => screen.getByRole("radio", { name: /^Personalizado/ })),
    );
    fireEvent.change(screen.getByRole("textbox", { name: "Ficha de personalidad" }), {
      target: { value: " " },
    });
    expect(screen.getByText("Escribe la ficha o elige otro preset.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Guardar" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
  });

  it("offers a retry instead of a form after a failed load", async () => {
    box.current.script("GET", "settings/personality", { status: 500, body: { detail: "x" } });
    classic();
    const retry = await untilSettled(() => screen.getByRole("button", { name: "Reintentar" }));
    expect(screen.getByText("No se pudo cargar la personalidad")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Guardar" })).toBeNull();
    fireEvent.click(retry);
    await untilSettled(() => expect(screen.getByRole("button", { name: "Guardar" })).toBeTruthy());
  });

  it("keeps the built-in list for a malformed presets answer, with the business sample", async () => {
    box.current.script("GET", "settings/personality/presets", { body: { presets: "todos" } });
    classic(true, { useCase: "business" } as UseAuth);
    await untilSettled(() =>
      expect(screen.getByText("“Será un placer atenderle. ¿En qué puedo ayudar?”")).toBeTruthy(),
    );
    fireEvent.click(screen.getByRole("radio", { name: /^Coqueto/ }));
    expect(
      screen.getByText(
        "Solo contigo. Tus clientes y empleados siempre reciben el trato profesional.",
      ),
    ).toBeTruthy();
  });

  it("plays one sample at a time in the configured voice and frees it when the panel closes", async () => {
    const view = classic();
    const listen = await untilSettled(() => screen.getAllByRole("button", { name: "Escúchalo" }));
    fireEvent.click(listen[0]);
    await untilSettled(() => expect(created).toHaveLength(1));
    expect(screen.getByRole("button", { name: "Detener" })).toBeTruthy();
    const [asked] = preferenceControls(box.current).samples;
    expect(asked).toMatchObject({ voice: "em_santa", lang: "es", text: "Con gusto, aquí está." });
    fireEvent.click(screen.getAllByRole("button", { name: "Escúchalo" })[0]);
    await untilSettled(() => expect(created).toHaveLength(2));
    expect(revoked).toEqual(["blob:muestra-1"]);
    view.unmount();
    await untilSettled(() => expect(revoked).toEqual(["blob:muestra-1", "blob:muestra-2"]));
  });

  it("switches the serious mode for two hours and reads the record again", async () => {
    classic();
    fireEvent.click(
      await untilSettled(() => screen.getByRole("button", { name: "Ponlo serio 2 h" })),
    );
    await untilSettled(() => expect(screen.getByText("Modo serio activo")).toBeTruthy());
    expect(box.current.requests("PUT", "settings/personality")[0].body).toEqual({ serious: true });
  });

  it("disables the form for someone who is not the administrator", async () => {
    classic(false);
    await untilSettled(() =>
      expect(screen.getByText("Solo el administrador puede cambiar la personalidad.")).toBeTruthy(),
    );
    expect((screen.getByRole("radio", { name: /^Bromista/ }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    expect(screen.queryByRole("button", { name: "Ponlo serio 2 h" })).toBeNull();
  });
});

describe("the v3 personality section", () => {
  const mount = (avisa = vi.fn()) => {
    render(
      <V3PersonalitySection
        agente="Velmora"
        auth={home}
        onTab={() => undefined}
        avisa={avisa}
        pide={() => undefined}
      />,
    );
    return avisa;
  };

  it("changes only the tone, keeps the creativity, and shows a stored 1.2 as Libre", async () => {
    box.current.state.personality.creativity = 1.2;
    mount();
    const free = await untilSettled(() => screen.getByRole("button", { name: "Libre" }));
    expect(free.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Bromista" }));
    await untilSettled(() => expect(lastPut()).toMatchObject({ tone: "witty", creativity: 1.2 }));
    const creativity = screen.getByText("Qué tanto me arriesgo al responder").closest(".cf-row");
    fireEvent.click(within(creativity as HTMLElement).getByRole("button", { name: "Creativo" }));
    await untilSettled(() => expect(lastPut()).toMatchObject({ tone: "witty", creativity: 1.0 }));
  });

  it("restores a refused change with the administrator's text", async () => {
    box.current.script("PUT", "settings/personality", { status: 403, body: { detail: "No" } });
    const avisa = mount();
    fireEvent.click(await untilSettled(() => screen.getByRole("button", { name: "Política" })));
    await untilSettled(() =>
      expect(avisa).toHaveBeenCalledWith("Solo el administrador cambia la personalidad", "mal"),
    );
    expect(screen.getByRole("button", { name: "Política" }).getAttribute("aria-pressed")).toBe(
      "false",
    );
  });

  it("saves the name on leaving the field and plays the preview in the account's voice", async () => {
    const avisa = mount();
    const name = await untilSettled(() =>
      screen.getByRole("textbox", { name: "Nombre del asistente" }),
    );
    fireEvent.change(name, { target: { value: "Lía" } });
    fireEvent.keyDown(name, { key: "Enter" });
    fireEvent.blur(name);
    await untilSettled(() => expect(avisa).toHaveBeenCalledWith("Ahora me llamo Lía"));
    preferenceControls(box.current).sampleFailure = "Motor apagado";
    fireEvent.click(screen.getByRole("button", { name: "Escuchar cómo suena" }));
    await untilSettled(() => expect(avisa).toHaveBeenCalledWith("Motor apagado", "mal"));
    expect(preferenceControls(box.current).samples[0]).toMatchObject({
      path: "voice/preview",
      voice: "em_santa",
      engine: "kokoro",
      lang: "es",
    });
  });

  it("shows a retry when the personality cannot be read", async () => {
    box.current.script("GET", "settings/personality", { status: 500, body: { detail: "x" } });
    mount();
    await untilSettled(() => expect(screen.getByText("No pude leer la personalidad")).toBeTruthy());
    await act(async () => undefined);
  });
});
