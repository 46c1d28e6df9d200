// The v3 kiosk page in Chromium under the fake host and against the fake box: the whole app in the
// v3 design (its greeting, a dropped program refused, a typed question answered), and the page on
// a bare page with a scripted engine for the countdown and recovery on the page's clock, how
// desktop files came, the island's captions and the confirmation's allow, refuse and time-out.
import type { BrowserContext, Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import type { ActionCommand } from "../../../ui/desktop";
import type { IslandCaptions, ScriptedCall, VoiceEngineState } from "../../../ui/voice";
import { loadModule } from "../bundle";
import { APP_PAGE, expect, test } from "../fixtures";

const HARNESS = fileURLToPath(new URL("./v3KioskPage.tsx", import.meta.url));

type Harness = {
  mount(owner: string): void;
  setVoice(patch: Partial<VoiceEngineState>): void;
  voiceCalls(): ScriptedCall[];
  islandCaptions(): IslandCaptions[];
  islandHello(): void;
  ask(command: Partial<ActionCommand>): void;
  confirmOutcomes(): string[];
};
type HarnessWindow = Window & { v3Kiosk: Harness };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

const sessionTries = () => box.requests("POST", "quick/session").length;

async function openHarness(host: BrowserFakeHost, before?: Partial<VoiceEngineState>) {
  const main = await host.openWindow("main", "/index.html");
  const errors: string[] = [];
  main.on("pageerror", (error) => errors.push(error.message));
  await loadModule(main, HARNESS, "v3Kiosk", { VITE_BOX_URL: box.url });
  const harness = <K extends keyof Harness>(name: K, ...args: Parameters<Harness[K]>) =>
    main.evaluate(
      ([key, given]) => {
        const page = (window as unknown as HarnessWindow).v3Kiosk;
        return (page[key] as (...a: unknown[]) => unknown)(...given);
      },
      [name, args] as const,
    ) as Promise<Awaited<ReturnType<Harness[K]>>>;
  if (before) await harness("setVoice", before);
  await harness("mount", "Ana");
  return { main, errors, harness };
}

async function openApp(context: BrowserContext, host: BrowserFakeHost): Promise<Page> {
  await context.addInitScript((base) => {
    window.localStorage.setItem("_mesh_base", base);
    window.localStorage.setItem("ui_v3", "1");
  }, box.url);
  return host.openWindow("main", APP_PAGE);
}

test("the whole app greets on the v3 kiosk, refuses a dropped program and answers a typed question", async ({
  context,
  host,
}) => {
  const main = await openApp(context, host);
  const errors: string[] = [];
  main.on("pageerror", (error) => errors.push(error.message));
  await expect(main.getByText(/^Espacio de /)).toBeVisible();
  await expect(main.getByText(/^Buen(os días|as tardes|as noches)$/)).toBeVisible();
  await expect(main.getByText(`Hola, soy ${box.state.agentName}.`)).toBeVisible();
  await expect(main.getByRole("button", { name: "Hablar" })).toBeVisible();

  host.drag("main", "enter");
  await expect(main.getByText("Suéltalo aquí")).toBeVisible();
  host.drag("main", "drop", ["/home/ana/Descargas/a.exe"]);
  await expect(main.getByRole("alert")).toHaveText(
    "No puedo leer a.exe: aquí leo imágenes, PDF y archivos de texto",
  );
  expect(host.callsTo("desktop_read_text_file")).toEqual([]);
  expect(host.callsTo("desktop_read_file_base64")).toEqual([]);

  const field = main.getByLabel(`Mensaje para ${box.state.agentName}`);
  await field.fill("¿Qué tal el día?");
  await main.getByRole("button", { name: "Enviar" }).click();
  await expect.poll(() => box.requests("POST", "quick/chat/stream").length).toBe(1);
  await expect(main.getByText("«¿Qué tal el día?»")).toBeVisible();
  await expect(main.getByText("Me preguntaste: ¿Qué tal el día?")).toBeVisible();
  expect(errors).toEqual([]);
});

test("counts down while the box is away, tries every 8 s and says when it is back", async ({
  host,
  context,
}) => {
  box.scriptAlways("POST", "quick/session", { abort: true });
  await context.clock.install({ time: new Date("2026-12-16T10:00:00") });
  await context.clock.pauseAt(new Date("2026-12-16T10:00:01"));
  const { main, errors, harness } = await openHarness(host, { conversationMode: true });
  const notice = (n: number) => main.getByText(`Sin conexión con tu caja · reintento en ${n} s`);
  await expect(notice(8)).toBeVisible();
  // Chromium itself may send a request again once on a reset connection; a moment of real time
  // lets that one arrive before the tries are counted.
  const settled = async () => {
    await new Promise((resolve) => setTimeout(resolve, 300));
    return sessionTries();
  };
  expect(await harness("voiceCalls")).toContainEqual({
    name: "setConversationMode",
    args: [false],
  });
  await expect(main.getByPlaceholder("Sin conexión…")).toBeVisible();
  const tries = await settled();
  for (let n = 7; n >= 1; n -= 1) {
    await main.clock.runFor(1000);
    await expect(notice(n)).toBeVisible();
  }
  expect(sessionTries()).toBe(tries);
  await main.clock.runFor(1000);
  await expect.poll(sessionTries).toBeGreaterThan(tries);
  await expect(notice(8)).toBeVisible();

  box.unscript("POST", "quick/session");
  await main.clock.runFor(8000);
  await expect(main.getByText("Conexión restablecida")).toBeVisible();
  await expect(main.getByText(`Hola, soy ${box.state.agentName}.`)).toBeVisible();
  await main.clock.runFor(2500);
  await expect(main.getByText("Conexión restablecida")).toBeVisible();
  await main.clock.runFor(200);
  await expect(main.getByText("Conexión restablecida")).toBeHidden();
  expect(errors).toEqual([]);
});

test("marks a file given 1.5 s after a drag as dragged, one 2.5 s after as the file manager's", async ({
  host,
  context,
}) => {
  host.handle("desktop_read_text_file", () => "apuntes");
  await context.clock.install({ time: new Date("2026-12-16T10:00:00") });
  const { main, errors, harness } = await openHarness(host);
  await expect(main.getByText(`Hola, soy ${box.state.agentName}.`)).toBeVisible();
  const giveFile = async (name: string) => {
    host.emit("desktop:file-intent", { path: `/home/ana/${name}`, name, action: "ask" });
    await expect
      .poll(async () => (await harness("voiceCalls")).filter((c) => c.name === "attachFile").length)
      .toBeGreaterThan(0);
    const calls = await harness("voiceCalls");
    const attached = calls.filter((c) => c.name === "attachFile").at(-1)?.args[0] as {
      id: string;
    };
    await harness("setVoice", { attachments: [{ id: attached.id, kind: "text", name }] });
  };
  const chip = main.getByRole("list", { name: "Adjuntos" });

  host.drag("main", "over");
  await host.delivered();
  await main.clock.runFor(1500);
  await giveFile("notas.txt");
  await expect(chip).toContainText("arrastrado");

  host.drag("main", "leave");
  await host.delivered();
  await main.clock.runFor(2500);
  await giveFile("otras.txt");
  await expect(chip).toContainText("del clic derecho");
  expect(host.callsTo("desktop_read_text_file").map((c) => c.args)).toEqual([
    { path: "/home/ana/notas.txt" },
    { path: "/home/ana/otras.txt" },
  ]);
  expect(errors).toEqual([]);
});

test("tells the island each change of what it heard, says and does, and again on a hello", async ({
  host,
}) => {
  const { main, errors, harness } = await openHarness(host);
  await expect(main.getByText(`Hola, soy ${box.state.agentName}.`)).toBeVisible();
  const start = (await harness("islandCaptions")).length;
  const steps: Partial<VoiceEngineState>[] = [
    { state: "listening", transcript: "qué tiempo" },
    { state: "processing", transcript: "qué tiempo hace" },
    { activity: "Buscando el clima" },
    { activity: "", response: "Soleado" },
    { state: "speaking" },
    { response: "Soleado, 24 grados" },
  ];
  for (const step of steps) {
    await harness("setVoice", step);
  }
  await expect(main.getByText("Soleado, 24 grados")).toBeVisible();
  const seen = (await harness("islandCaptions")).slice(start);
  expect(seen).toEqual([
    { oye: "qué tiempo", dice: "", hace: "" },
    { oye: "qué tiempo hace", dice: "", hace: "" },
    { oye: "qué tiempo hace", dice: "", hace: "Buscando el clima" },
    { oye: "qué tiempo hace", dice: "Soleado", hace: "" },
    { oye: "qué tiempo hace", dice: "Soleado, 24 grados", hace: "" },
  ]);
  await harness("islandHello");
  expect((await harness("islandCaptions")).at(-1)).toEqual({
    oye: "qué tiempo hace",
    dice: "Soleado, 24 grados",
    hace: "",
  });
  expect(errors).toEqual([]);
});

test("asks before a desktop action: Permitir allows, No and Escape refuse, 30 s unanswered refuse", async ({
  host,
  context,
}) => {
  await context.clock.install({ time: new Date("2026-12-16T10:00:00") });
  const { main, errors, harness } = await openHarness(host);
  await expect(main.getByText(`Hola, soy ${box.state.agentName}.`)).toBeVisible();
  const dialog = main.getByRole("alertdialog");
  const outcomes = () => harness("confirmOutcomes");
  const link = { args: { url: "https://www.ejemplo.com/x" } };

  await harness("ask", link);
  await expect(dialog).toBeVisible();
  await expect(dialog.getByText("ejemplo.com", { exact: true })).toBeVisible();
  await expect(dialog).toContainText("no salió de tus palabras");
  await expect(dialog.getByRole("button", { name: "No" })).toBeFocused();
  await harness("ask", link);
  await expect.poll(outcomes).toEqual(["pending", "busy"]);
  await dialog.getByRole("button", { name: "Permitir" }).click();
  await expect.poll(outcomes).toEqual(["approved", "busy"]);
  await expect(dialog).toBeHidden();

  await harness("ask", {
    verb: "open_app",
    args: { name: "/usr/bin/gimp" },
  });
  await expect(dialog).toContainText("abrir una aplicación");
  await dialog.getByRole("button", { name: "No" }).click();
  await harness("ask", link);
  await expect(dialog).toBeVisible();
  await main.keyboard.press("Escape");
  await expect.poll(outcomes).toEqual(["approved", "busy", "declined", "declined"]);

  await harness("ask", link);
  await expect(dialog).toBeVisible();
  // A jump, not a run: the orb's frames over 30 s would take the test's whole time to draw.
  await main.clock.fastForward(29_000);
  await expect(dialog).toBeVisible();
  await main.clock.fastForward(1_100);
  await expect(dialog).toBeHidden();
  expect((await outcomes()).at(-1)).toBe("expired");
  expect(errors).toEqual([]);
});
