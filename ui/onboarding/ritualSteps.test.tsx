// The ritual's steps as the ritual mounts them: only the ritual's props in (speak, the session id,
// the setters of what outlives a step, the callbacks to move on), against the fake box.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../tests/fakebox";
import { smartHomeControls } from "../../tests/fakebox/routes/smartHome";
import { learningControls } from "../../tests/fakebox/routes/onboardingLearning";
import { setMeshBase } from "../shell/client";
import type { RitualStepProps } from "./index";
import { createRitualSteps, type RitualStepSet } from "./ritualSteps";

let box: FakeBox;
let set: RitualStepSet;
beforeEach(async () => {
  box = await startFakeBox();
  setMeshBase(box.url);
  set = createRitualSteps();
});
afterEach(async () => {
  cleanup();
  set.dispose();
  vi.restoreAllMocks();
  await box.stop();
});

type Curate = Parameters<RitualStepProps["setCurate"]>[0];

/** The ritual's side of the seam, recording what a step hands it. */
function ritual(overrides: Partial<RitualStepProps> = {}) {
  const seen = {
    ids: [] as (string | null)[],
    spoken: [] as string[],
    prefetched: [] as string[],
    orb: [] as string[],
    glimpses: [] as unknown[],
    profiles: [] as unknown[],
    reading: [] as boolean[],
    curate: null as Curate,
    done: 0,
    skipped: 0,
  };
  const props: RitualStepProps = {
    useCase: "home",
    preauthId: null,
    setPreauthId: (id) => void seen.ids.push(id),
    speak: async (line) => {
      seen.spoken.push(line);
      return true;
    },
    prefetch: (line) => void seen.prefetched.push(line),
    setOrbState: (state) => void seen.orb.push(state),
    accent: "#3b82f6",
    setGlimpse: (glimpse) => void seen.glimpses.push(glimpse),
    setWebsiteProfile: (profile) => void seen.profiles.push(profile),
    setWebsiteReading: (reading) => void seen.reading.push(reading),
    setCurate: (curate) => {
      seen.curate = curate;
    },
    onDone: () => void (seen.done += 1),
    onSkip: () => void (seen.skipped += 1),
    ...overrides,
  };
  return { props, seen };
}

describe("the ritual's IOT step", () => {
  it("opens a session only to get an id, speaks at once and tells the box when skipped", async () => {
    const { IOT } = set.steps;
    if (!IOT) throw new Error("no IOT step");
    const { props, seen } = ritual();
    render(<IOT {...props} />);
    await screen.findByRole("heading", { name: "Conecta tu hogar" });
    expect(seen.ids).toEqual([learningControls(box).identity[0]?.id]);
    // Spoken from the wizard's effect, a moment after its first screen shows.
    await vi.waitFor(() =>
      expect(seen.spoken).toEqual(["Ahora configuremos tu hogar inteligente. Unos pasos rápidos."]),
    );
    fireEvent.click(screen.getByRole("button", { name: "Ahora no" }));
    await vi.waitFor(() => expect(seen.skipped).toBe(1));
    await vi.waitFor(() => expect(smartHomeControls(box).iotDone).toBe(1));
    expect(box.requests("POST", "onboarding/iot/done")[0]?.body).toEqual({
      preauth_id: seen.ids[0],
    });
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
    const { IOT } = set.steps;
    if (!IOT) throw new Error("no IOT step");
    const { props, seen } = ritual({
      preauthId: id,
      speak: () => Promise.reject(new Error("sin voz")),
    });
    render(<IOT {...props} />);
    fireEvent.click(await screen.findByRole("button", { name: "Buscar dispositivos" }));
    fireEvent.click(await screen.findByRole("button", { name: "Continuar" }));
    await screen.findByRole("heading", { name: "Central no disponible" });
    expect(smartHomeControls(box).whisperModels).toEqual([{ door: "onboarding", model: "medium" }]);
    expect(box.requests("POST", "onboarding/identity/session")).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Continuar" }));
    await vi.waitFor(() => expect(seen.skipped).toBe(1));
    expect(seen.ids).toEqual([]);
  });
});

describe("the IDENTITY step", () => {
  const identity = () => {
    const { IDENTITY } = set.steps;
    if (!IDENTITY) throw new Error("no IDENTITY step");
    return IDENTITY;
  };

  it("a blocked pop-up gives the error view, and Ahora no forgets the id and moves on", async () => {
    vi.spyOn(window, "open").mockReturnValue(null);
    const IDENTITY = identity();
    const { props, seen } = ritual();
    render(<IDENTITY {...props} />);
    fireEvent.click(screen.getByRole("button", { name: "Conectar Gmail" }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "No se pudo conectar. Puedes reintentar u omitir.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Ahora no" }));
    expect(seen.skipped).toBe(1);
    expect(seen.ids).toEqual([expect.stringMatching(/^pre-/), null]);
    expect(seen.glimpses).toEqual([null]);
    expect(seen.curate).toBeNull();
  });

  it("still answers after React's development double mount", async () => {
    vi.spyOn(window, "open").mockReturnValue(null);
    const IDENTITY = identity();
    const { props } = ritual();
    render(
      <StrictMode>
        <IDENTITY {...props} />
      </StrictMode>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Conectar Gmail" }));
    expect(await screen.findByRole("alert")).toBeTruthy();
  });

  it("shows the reading view with the last five rows while the box reads", async () => {
    learningControls(box).identitySequence = [
      {
        status: "reading",
        inbox_preview: Array.from({ length: 7 }, (_, i) => ({ from: `r${i}`, subject: "" })),
      },
    ];
    vi.spyOn(window, "open").mockReturnValue(window);
    const IDENTITY = identity();
    const { props, seen } = ritual();
    render(<IDENTITY {...props} />);
    fireEvent.click(screen.getByRole("button", { name: "Conectar Gmail" }));
    expect(await screen.findByText("Esperando tu permiso en Google…")).toBeTruthy();
    expect(seen.orb).toEqual(["absorbing"]);
    expect(await screen.findByText("7 correos leídos", {}, { timeout: 5_000 })).toBeTruthy();
    const rows = screen.getAllByRole("listitem");
    expect(rows.map((r) => r.textContent)).toEqual(
      [2, 3, 4, 5, 6].map((i) => `Rr${i}(sin asunto)`),
    );
    expect(rows.at(-1)?.dataset.newest).toBe("true");
    expect(screen.getByText("Leyendo tu bandeja…")).toBeTruthy();
  });

  it("hands the ritual the glimpse, and at the registration sends the kept facts to its session", async () => {
    learningControls(box).identitySequence = [
      {
        status: "ready",
        glimpse: {
          summary: "Ana vive en Guadalajara.",
          facts: [
            { text: "Tiene dos hijos", category: "familia" },
            { text: "Su banco es Azteca", category: "finanzas" },
          ],
        },
      },
    ];
    vi.spyOn(window, "open").mockReturnValue(window);
    const IDENTITY = identity();
    const { props, seen } = ritual();
    const { unmount } = render(<IDENTITY {...props} />);
    fireEvent.click(screen.getByRole("button", { name: "Conectar Gmail" }));
    expect(seen.prefetched).toEqual([
      "Dame un momento… estoy leyendo tu correo.",
      "Listo. Ya te estoy conociendo. Al final te muestro lo que descubrí.",
    ]);
    await screen.findByText(/^Listo. Ya te estoy conociendo —/, {}, { timeout: 5_000 });
    expect(seen.glimpses).toEqual([
      expect.objectContaining({ summary: "Ana vive en Guadalajara." }),
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Continuar" }));
    expect(seen.done).toBe(1);
    unmount();

    // The review removed the first fact and edited the second.
    await seen.curate?.({ facts: [{ text: "Su banco es BBVA", category: "finanzas" }], items: [] });
    const [session] = learningControls(box).identity;
    expect(seen.ids).toEqual([session?.id]);
    expect(session?.curated).toEqual([{ text: "Su banco es BBVA", category: "finanzas" }]);
  });
});

describe("the BIZ_WEBSITE step", () => {
  const website = () => {
    const { BIZ_WEBSITE } = set.steps;
    if (!BIZ_WEBSITE) throw new Error("no BIZ_WEBSITE step");
    return BIZ_WEBSITE;
  };
  const learn = async (domain: string) => {
    const button = screen.getByRole("button", { name: "Aprender de mi sitio" });
    expect((button as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Sitio web"), { target: { value: domain } });
    await act(async () => fireEvent.click(button));
    await screen.findByText(/Estoy leyendo tu sitio en segundo plano/);
  };

  it("reads the bare domain, and the reading outlives the step into the ritual's review", async () => {
    learningControls(box).websiteSequence = learningControls(box).websiteSequence.slice(-1);
    const BIZ_WEBSITE = website();
    const { props, seen } = ritual({ useCase: "business" });
    const { unmount } = render(<BIZ_WEBSITE {...props} />);
    await learn(" tacos.mx ");
    await vi.waitFor(() => expect(learningControls(box).website[0]?.url).toBe("https://tacos.mx"));
    expect(seen.reading).toEqual([true]);
    fireEvent.click(screen.getByRole("button", { name: "Continuar" }));
    expect(seen.done).toBe(1);
    unmount();

    // Read while the user is on later steps: the ritual gets the profile and stops waiting.
    await vi.waitFor(() => expect(seen.reading).toEqual([true, false]), { timeout: 6_000 });
    expect(seen.profiles.at(-1)).toMatchObject({
      products: ["Tacos al pastor", "Agua de horchata"],
      location: { address: "Av. Juárez 120, Guadalajara" },
    });
    expect(seen.orb).toEqual(["absorbing"]);
    await seen.curate?.({ facts: [], items: ["Tacos al pastor"] });
    const [session] = learningControls(box).website;
    expect(session?.curated).toMatchObject({ products: ["Tacos al pastor"], services: [] });

    // Back on the step, it shows the same reading.
    render(<BIZ_WEBSITE {...props} />);
    expect(screen.getByText("Listo. Aprendí de tu sitio — al final lo revisas.")).toBeTruthy();
    expect(box.requests("POST", "onboarding/website/session")).toHaveLength(1);
  });

  it("a reading that fails after the step was left ends the ritual's wait and leaves the orb alone", async () => {
    learningControls(box).websiteSequence = [{ status: "error" }];
    const BIZ_WEBSITE = website();
    const { props, seen } = ritual({ useCase: "business" });
    const { unmount } = render(<BIZ_WEBSITE {...props} />);
    await learn("tacos.mx");
    fireEvent.click(screen.getByRole("button", { name: "Continuar" }));
    unmount();
    await vi.waitFor(() => expect(seen.reading).toEqual([true, false]), { timeout: 6_000 });
    expect(seen.orb).toEqual(["absorbing"]);
    expect(seen.curate).toBeNull();

    // Back on the step, the error; "Ahora no" forgets the session.
    render(<BIZ_WEBSITE {...props} />);
    expect(screen.getByRole("alert").textContent).toBe(
      "No pude leer ese sitio. Revisa el enlace o continúa sin él.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Ahora no" }));
    expect(seen.skipped).toBe(1);
    expect(seen.ids).toEqual([learningControls(box).website[0]?.id, null]);
  });
});
