// The ritual's steps as the ritual will mount them: only props in (speak, the session id, the
// callbacks to move on), against the fake box.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../tests/fakebox";
import { smartHomeControls } from "../../tests/fakebox/routes/smartHome";
import { learningControls } from "../../tests/fakebox/routes/onboardingLearning";
import { setMeshBase } from "../shell/client";
import { IdentityStep, RitualIotStep, WebsiteStep } from "./index";

let box: FakeBox;
beforeEach(async () => {
  box = await startFakeBox();
  setMeshBase(box.url);
});
afterEach(async () => {
  cleanup();
  vi.restoreAllMocks();
  await box.stop();
});

describe("the ritual's IOT step", () => {
  it("opens a session only to get an id, speaks at once and tells the box when skipped", async () => {
    const spoken: string[] = [];
    const kept: string[] = [];
    const onSkip = vi.fn();
    render(
      <RitualIotStep
        preauthId={null}
        onPreauthId={(id) => kept.push(id)}
        speak={async (line) => void spoken.push(line)}
        accent="#3b82f6"
        onDone={() => undefined}
        onSkip={onSkip}
      />,
    );
    await screen.findByRole("heading", { name: "Conecta tu hogar" });
    expect(kept).toEqual([learningControls(box).identity[0]?.id]);
    expect(spoken).toEqual(["Ahora configuremos tu hogar inteligente. Unos pasos rápidos."]);
    fireEvent.click(screen.getByRole("button", { name: "Ahora no" }));
    await vi.waitFor(() => expect(onSkip).toHaveBeenCalledTimes(1));
    await vi.waitFor(() => expect(smartHomeControls(box).iotDone).toBe(1));
    expect(box.requests("POST", "onboarding/iot/done")[0]?.body).toEqual({ preauth_id: kept[0] });
    expect(box.requests("POST", "iot/setup/complete")).toHaveLength(0);
    expect(box.log.every((e) => !e.headers.authorization)).toBe(true);
  });

  it("reuses the ritual's id and sends the speech model to the onboarding session", async () => {
    const opened = await fetch(`${box.url}/api/v1/onboarding/identity/session`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: "{}",
    });
    const id = String(((await opened.json()) as { preauth_id: string }).preauth_id);
    smartHomeControls(box).zigbee = "mqtt_down";
    const onSkip = vi.fn();
    render(
      <RitualIotStep
        preauthId={id}
        speak={() => Promise.reject(new Error("sin voz"))}
        accent="#3b82f6"
        onDone={() => undefined}
        onSkip={onSkip}
      />,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Buscar dispositivos" }));
    fireEvent.click(await screen.findByRole("button", { name: "Continuar" }));
    await screen.findByRole("heading", { name: "Central no disponible" });
    expect(smartHomeControls(box).whisperModels).toEqual([{ door: "onboarding", model: "medium" }]);
    expect(box.requests("POST", "onboarding/identity/session")).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Continuar" }));
    await vi.waitFor(() => expect(onSkip).toHaveBeenCalled());
  });
});

describe("the learning steps", () => {
  it("IDENTITY: a blocked pop-up gives the error view, and Ahora no forgets the id and moves on", async () => {
    vi.spyOn(window, "open").mockReturnValue(null);
    const ids: (string | null)[] = [];
    const onNext = vi.fn();
    render(
      <IdentityStep
        useCase="home"
        accent="#3b82f6"
        onPreauthId={(id) => ids.push(id)}
        onNext={onNext}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Conectar Gmail" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "No se pudo conectar. Puedes reintentar u omitir.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Ahora no" }));
    expect(onNext).toHaveBeenCalledTimes(1);
    expect(ids).toEqual([expect.stringMatching(/^pre-/), null]);
  });

  it("IDENTITY: shows the reading view with the last five rows while the box reads", async () => {
    learningControls(box).identitySequence = [
      {
        status: "reading",
        inbox_preview: Array.from({ length: 7 }, (_, i) => ({ from: `r${i}`, subject: "" })),
      },
    ];
    render(
      <IdentityStep useCase="home" accent="#3b82f6" open={() => true} onNext={() => undefined} />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Conectar Gmail" }));
    expect(await screen.findByText("Esperando tu permiso en Google…")).toBeTruthy();
    expect(await screen.findByText("7 correos leídos", {}, { timeout: 5_000 })).toBeTruthy();
    const rows = screen.getAllByRole("listitem");
    expect(rows.map((r) => r.textContent)).toEqual(
      [2, 3, 4, 5, 6].map((i) => `Rr${i}(sin asunto)`),
    );
    expect(rows.at(-1)?.dataset.newest).toBe("true");
    expect(screen.getByText("Leyendo tu bandeja…")).toBeTruthy();
  });

  it("BIZ_WEBSITE: reads the bare domain and lets the user go on while it reads", async () => {
    const onNext = vi.fn();
    render(<WebsiteStep accent="#3b82f6" onNext={onNext} />);
    const learn = screen.getByRole("button", { name: "Aprender de mi sitio" });
    expect((learn as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Sitio web"), { target: { value: " tacos.mx " } });
    await act(async () => fireEvent.click(learn));
    await screen.findByText(/Estoy leyendo tu sitio en segundo plano/);
    await vi.waitFor(() => expect(learningControls(box).website[0]?.url).toBe("https://tacos.mx"));
    fireEvent.click(screen.getByRole("button", { name: "Continuar" }));
    expect(onNext).toHaveBeenCalled();
  });
});
