// The v3 chat page against the fake box: the cloud "@" and the requests it makes, sending with the
// page's stored switches, quick edits with the studio open, the list's rename and delete, the
// transcription client, the notifications popover and the dialog "Esta computadora".
import {
  act,
  cleanup,
  configure,
  fireEvent,
  render,
  screen,
  waitFor,
  within,
} from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chatLine, seedConversation } from "../../../tests/fakebox/routes/chat";
import { voiceControls } from "../../../tests/fakebox/routes/voice";
import type { PanelNotification } from "../../shell/notifications";
import { useVoiceBusySource, VoiceBusyProvider } from "../../voice";
import { boxForTests } from "../common/boxForTests";
import { ThisComputerDialog } from "./ThisComputerDialog";
import { NOT_UNDERSTOOD_TEXT, TRANSCRIBE_FAILED_TEXT, transcribe } from "./useDictation";
import type { CloudUploader } from "./useUploadRows";
import { V3ChatPage, type V3ChatPageProps } from "./V3ChatPage";
import { V3NotificationsButton } from "./V3NotificationsButton";

const fakeBox = boxForTests("signed-in");

// Each step waits on a real socket to the fake box; on a loaded machine that can take longer than
// the library's default second.
configure({ asyncUtilTimeout: 5_000 });

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

let setOtherBusy: (busy: boolean) => void = () => undefined;
function OtherSource() {
  const [busy, setBusy] = useState(false);
  setOtherBusy = setBusy;
  useVoiceBusySource("voice-overlay", "Conversación por voz", busy);
  return null;
}

const onTab = vi.fn();

async function mountPage(props: Partial<V3ChatPageProps> = {}) {
  onTab.mockClear();
  render(
    <VoiceBusyProvider>
      <V3ChatPage
        auth={{ agentName: "Velmora", isAdmin: true, setBeforeLogout: () => undefined }}
        pendingQuery={null}
        onQueryUsed={() => undefined}
        onTab={onTab}
        {...props}
      />
      <OtherSource />
    </VoiceBusyProvider>,
  );
  await screen.findByRole("button", { name: /^Tu día/ });
}

const input = () => screen.getByRole("textbox", { name: "Mensaje" }) as HTMLTextAreaElement;
const type = (text: string) => fireEvent.change(input(), { target: { value: text } });
const press = (key: string) => fireEvent.keyDown(input(), { key });
const chatRequests = () => fakeBox.current.requests("POST", "chat/stream");
const lastRequest = () => chatRequests().at(-1)?.body as Record<string, unknown>;
const searches = () => fakeBox.current.requests("GET", "files/search").map((r) => r.query);
const browses = () => fakeBox.current.requests("GET", "files/browse").map((r) => r.query.path);
const rows = () => screen.queryAllByRole("option").map((row) => row.textContent);

// The demo's document answer is a long one, streamed for a few seconds; its end is awaited with a
// plain selector, since a query by role over that much Markdown on every change takes longer still.
const ANSWER_WAIT_MS = 15_000;

async function sendAndWait(text: string) {
  const before = chatRequests().length;
  type(text);
  press("Enter");
  await waitFor(() => expect(chatRequests()).toHaveLength(before + 1));
  await waitFor(
    () => expect(document.querySelector('button[aria-label="Enviar"]')).not.toBeNull(),
    {
      timeout: ANSWER_WAIT_MS,
    },
  );
}

describe("the cloud mention", () => {
  it("searches without wildcards, at most 8 results, under the first root", async () => {
    await mountPage();
    type("busca @a*b?");
    await waitFor(() =>
      expect(searches()).toEqual([{ path: "C:\\", pattern: "*ab*", max_results: "8" }]),
    );
  });

  it("walks into folders whose names hold & # and spaces, and closes on a file", async () => {
    await mountPage();
    type("@Docu");
    await waitFor(() => expect(rows()).toContain("Users/ana/Documentos/"));
    expect(screen.getByRole("listbox", { name: "De tu nube" })).toBeTruthy();
    press("Enter");
    expect(input().value).toBe("@Users/ana/Documentos/");
    await waitFor(() => expect(rows()).toContain("Users/ana/Documentos/R&D #1/"));
    expect(browses()).toEqual(["C:\\Users\\ana\\Documentos"]);

    // The arrows cycle through the rows; Tab chooses like Enter.
    const folderAt = rows().indexOf("Users/ana/Documentos/R&D #1/");
    for (let i = 0; i < folderAt; i += 1) press("ArrowDown");
    press("Tab");
    expect(input().value).toBe("@Users/ana/Documentos/R&D #1/");
    await waitFor(() => expect(browses()).toContain("C:\\Users\\ana\\Documentos\\R&D #1"));

    type("@Users/ana/Documentos/R&D #1/ac");
    await waitFor(() =>
      expect(searches().at(-1)).toEqual({
        path: "C:\\Users\\ana\\Documentos\\R&D #1",
        pattern: "*ac*",
        max_results: "8",
      }),
    );
    await waitFor(() => expect(rows()).toEqual(["Users/ana/Documentos/R&D #1/acta.md"]));
    press("Enter");
    expect(input().value).toBe("@Users/ana/Documentos/R&D #1/acta.md ");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(fakeBox.current.requests("GET", "files/roots")).toHaveLength(1);
  });

  it("makes one request for five quick letters, and Escape closes the list", async () => {
    await mountPage();
    for (const text of ["@n", "@no", "@not", "@nota", "@notas"]) type(text);
    await waitFor(() => expect(rows()).toContain("Users/ana/notas.txt"));
    expect(searches()).toEqual([{ path: "C:\\", pattern: "*notas*", max_results: "8" }]);
    press("Escape");
    expect(screen.queryByRole("listbox")).toBeNull();
    press("Enter");
    // Enter with the list closed sends the message as it is.
    await waitFor(() => expect(chatRequests()).toHaveLength(1));
  });

  it.each([
    ["no root", { body: { roots: [] } }],
    ["roots that are not a list", { body: { roots: "C:\\" } }],
    ["a refused call", { status: 500, body: { detail: "caído" } }],
  ])("shows no list with %s", async (_, answer) => {
    fakeBox.current.script("GET", "files/roots", answer);
    await mountPage();
    type("@notas");
    await waitFor(() => expect(fakeBox.current.requests("GET", "files/roots")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(searches()).toEqual([]);
  });

  it("'Traer un archivo' starts a mention and takes it back", async () => {
    await mountPage();
    type("hola");
    const bring = screen.getByRole("button", { name: "Traer un archivo" });
    fireEvent.click(bring);
    expect(input().value).toBe("hola @");
    await waitFor(() => expect(rows().length).toBeGreaterThan(0));
    expect(browses()).toEqual(["C:\\"]);
    fireEvent.click(bring);
    expect(input().value).toBe("hola");
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});

describe("sending", () => {
  it.each([
    ["on by default", null, true],
    ["off with v3_a_fondo 0", "0", false],
    ["on with anything else", "sí", true],
  ])("A fondo is %s", async (_, stored, think) => {
    if (stored !== null) window.localStorage.setItem("v3_a_fondo", stored);
    await mountPage();
    expect(screen.getByRole("button", { name: "A fondo" }).getAttribute("aria-pressed")).toBe(
      String(think),
    );
    await sendAndWait("  hola  ");
    expect(lastRequest()).toMatchObject({ message: "hola", think, web_search: false });
    expect(lastRequest().voice ?? null).toBeNull();
    expect(lastRequest().task_id ?? null).toBeNull();
  });

  it("the switch is kept for the next visit", async () => {
    await mountPage();
    fireEvent.click(screen.getByRole("button", { name: "A fondo" }));
    expect(window.localStorage.getItem("v3_a_fondo")).toBe("0");
    fireEvent.click(screen.getByRole("button", { name: "Leer en voz alta cada respuesta" }));
    expect(window.localStorage.getItem("v3_voz_auto")).toBe("1");
    expect(screen.getByRole("button", { name: "Leo en voz alta cada respuesta" })).toBeTruthy();
  });

  it("a created document opens the studio and hides the list; quick edits wait for a busy voice", async () => {
    await mountPage();
    expect(screen.getByRole("navigation", { name: "Conversaciones" })).toBeTruthy();
    await sendAndWait("escribe un documento del viaje");
    await screen.findByRole("region", { name: "Document Studio" });
    expect(screen.queryByRole("navigation", { name: "Conversaciones" })).toBeNull();
    expect(screen.getByRole("button", { name: "Mostrar conversaciones" })).toBeTruthy();
    expect(input().placeholder).toBe("Pide un cambio al documento · @ para traer un archivo");

    act(() => setOtherBusy(true));
    const shorter = screen.getByRole("button", { name: "Más corto" }) as HTMLButtonElement;
    await waitFor(() => expect(shorter.disabled).toBe(true));
    expect(input().placeholder).toBe("Conversación por voz… espera un momento");
    fireEvent.click(shorter);
    expect(chatRequests()).toHaveLength(1);

    act(() => setOtherBusy(false));
    await waitFor(() => expect(shorter.disabled).toBe(false));
    fireEvent.click(shorter);
    await waitFor(() => expect(chatRequests()).toHaveLength(2));
    expect(lastRequest()).toMatchObject({
      message: "Más corto",
      active_document: { rel_path: expect.stringMatching(/^documentos\/borrador-\d+\.md$/) },
    });
  });

  it("shows the memory note under the finished answer and its rate without decimals", async () => {
    window.localStorage.setItem("ai_show_tokens_per_sec", "true");
    await mountPage();
    await sendAndWait("recuerda que me gusta el té");
    const note = await screen.findByTestId("memory-note");
    expect(note.textContent).toContain("Guardé en tu memoria: recuerda que me gusta el té");
    fireEvent.click(within(note).getByRole("button", { name: "Ver" }));
    expect(onTab).toHaveBeenCalledWith("memory");
    expect(screen.getByText("· 30 tok/s")).toBeTruthy();
  });

  it("puts the pending question into the input, focused", async () => {
    const used = vi.fn();
    await mountPage({ pendingQuery: "¿Qué tengo hoy?", onQueryUsed: used });
    expect(input().value).toBe("¿Qué tengo hoy?");
    expect(document.activeElement).toBe(input());
    await waitFor(() => expect(used).toHaveBeenCalledTimes(1));
    expect(chatRequests()).toHaveLength(0);
  });
});

describe("answers and their files", () => {
  it("shows each file's kind, size and folder, and downloads through the box's address", async () => {
    fakeBox.current.script("POST", "chat/stream", {
      chunks: [
        { type: "text", content: "Aquí están." },
        {
          type: "file_attached",
          content: {
            name: "foto.jpg",
            ext: ".jpg",
            size: 2_400_000,
            rel_path: "Imágenes/foto.jpg",
            subfolder: "Imágenes/Viaje",
            download_url: "/files/download?path=Im%C3%A1genes%2Ffoto.jpg",
          },
        },
        {
          type: "file_created",
          content: { name: "LEEME", ext: "", size: 900, rel_path: "LEEME", subfolder: "" },
        },
      ].map(chatLine),
    });
    const opened = vi.spyOn(window, "open").mockReturnValue(null);
    await mountPage();
    await sendAndWait("mis archivos");
    const files = await screen.findAllByTestId("file-row");
    expect(files.map((row) => row.textContent)).toEqual([
      expect.stringContaining("LEEMEArchivo · 900 B"),
      expect.stringContaining("foto.jpgJPG · 2.3 MB · Viaje"),
    ]);
    expect(within(files[1]).queryByRole("button", { name: "Abrir" })).toBeNull();
    fireEvent.click(within(files[1]).getByRole("button", { name: "Descargar foto.jpg" }));
    expect(opened).toHaveBeenCalledWith(
      `${fakeBox.current.url}/api/v1/files/download?path=Im%C3%A1genes%2Ffoto.jpg`,
      "_blank",
      "noopener,noreferrer",
    );
  });

  it("a tokens line that is 0 s long shows no rate", async () => {
    window.localStorage.setItem("ai_show_tokens_per_sec", "true");
    fakeBox.current.script("POST", "chat/stream", {
      chunks: [
        { type: "text", content: "Listo." },
        { type: "usage", eval_count: 12, eval_duration: 0 },
      ].map(chatLine),
    });
    await mountPage();
    await sendAndWait("hola");
    await screen.findByText("Listo.");
    expect(screen.queryByText(/tok\/s/)).toBeNull();
  });
});

describe("the conversation list", () => {
  it("renames inline, Escape cancels, and deleting asks first and then says so", async () => {
    const seeded = seedConversation(fakeBox.current, 2, { title: "Viaje" });
    await mountPage();
    const list = screen.getByRole("navigation", { name: "Conversaciones" });
    await within(list).findByText("Viaje");
    expect(within(list).getByRole("region", { name: "Hoy" })).toBeTruthy();

    const options = () => within(list).getByRole("button", { name: "Opciones de la conversación" });
    fireEvent.click(options());
    fireEvent.click(screen.getByRole("menuitem", { name: "Renombrar" }));
    const field = screen.getByRole("textbox", { name: "Nuevo nombre" });
    fireEvent.change(field, { target: { value: "Otra cosa" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(within(list).getByText("Viaje")).toBeTruthy();

    fireEvent.click(options());
    fireEvent.click(screen.getByRole("menuitem", { name: "Renombrar" }));
    const again = screen.getByRole("textbox", { name: "Nuevo nombre" });
    fireEvent.change(again, { target: { value: "Vacaciones" } });
    fireEvent.blur(again);
    await waitFor(() => expect(seeded.title).toBe("Vacaciones"));

    fireEvent.click(options());
    fireEvent.click(screen.getByRole("menuitem", { name: "Eliminar" }));
    const card = screen.getByRole("alertdialog", { name: "¿Eliminar esta conversación?" });
    expect(card.textContent).toContain(
      "«Vacaciones» y sus mensajes se borran. Lo que guardé en tu memoria se queda.",
    );
    fireEvent.click(within(card).getByRole("button", { name: "Eliminar" }));
    await screen.findByText("Eliminé «Vacaciones»");
    expect(fakeBox.current.state.conversations.some((c) => c.id === seeded.id)).toBe(false);
  });

  it("hides and shows the list, and the settings are for administrators only", async () => {
    await mountPage({
      auth: { agentName: "Velmora", isAdmin: false, setBeforeLogout: () => undefined },
    });
    expect(screen.queryByRole("button", { name: "Configuración del asistente" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Ocultar conversaciones" }));
    expect(screen.queryByRole("navigation", { name: "Conversaciones" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Mostrar conversaciones" }));
    expect(screen.getByRole("navigation", { name: "Conversaciones" })).toBeTruthy();
  });

  it("ghost mode shows its banner and empty state", async () => {
    await mountPage();
    expect(screen.getByText("¿De qué platicamos?")).toBeTruthy();
    const ghost = screen.getByRole("button", { name: "Modo incógnito" });
    fireEvent.click(ghost);
    expect(ghost.getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByText("Esto se queda entre tú y yo")).toBeTruthy();
    expect(
      screen.getByText("Modo incógnito: esta conversación no se guarda ni entra a mi memoria."),
    ).toBeTruthy();
  });
});

describe("files sent to the cloud", () => {
  function scriptedUploader() {
    const calls: { how: "local" | "blob"; name: string; path?: string; done(): void }[] = [];
    const uploads: CloudUploader = {
      uploadLocalFile: (path, name, progress) =>
        new Promise((resolve) => {
          progress(0.5);
          calls.push({ how: "local", name, path, done: () => resolve(null) });
        }),
      uploadBlob: (_blob, name) =>
        new Promise((resolve) => calls.push({ how: "blob", name, done: () => resolve(null) })),
    };
    return { calls, uploads };
  }
  const raise = (name: string, detail: unknown) =>
    act(() => void window.dispatchEvent(new CustomEvent(name, { detail })));

  it("a drag shows where it goes; an attached file gets its row, then its toast with Ver", async () => {
    const { calls, uploads } = scriptedUploader();
    await mountPage({ v3Mounts: { uploads } });
    raise("orb-drag-over", { over: true });
    expect(screen.getByTestId("drop-overlay").textContent).toBe(
      "Suelta para guardarlo en Mi NubeHasta 150 MB por archivo. Luego lo puedes traer a la conversación con @.",
    );
    raise("orb-drag-over", { over: false });
    expect(screen.queryByTestId("drop-overlay")).toBeNull();

    raise("file-intent", { path: "/home/ana/x.pdf", name: "x.pdf", action: "summarize" });
    raise("file-intent", { path: "/home/ana/informe.pdf", name: "informe.pdf", action: "attach" });
    expect(calls.map((c) => [c.how, c.path])).toEqual([["local", "/home/ana/informe.pdf"]]);
    expect(screen.getByTestId("upload-row").textContent).toContain("Subiendo 50 %");
    await act(async () => calls[0].done());
    expect(screen.getByTestId("upload-row").textContent).toContain("Guardado en Mi Nube");
    const saved = screen.getByText("Guardé «informe.pdf» en Mi Nube").closest("[role=status]");
    fireEvent.click(within(saved as HTMLElement).getByRole("button", { name: "Ver" }));
    expect(onTab).toHaveBeenCalledWith("myfiles");
    expect(chatRequests()).toHaveLength(0);
  });

  it("'Subir desde tu computadora…' takes back the @ and sends the chosen file", async () => {
    const { calls, uploads } = scriptedUploader();
    await mountPage({ v3Mounts: { uploads } });
    type("mira @");
    const entry = await screen.findByRole("option", { name: "Subir desde tu computadora…" });
    const chooser = screen.getByTestId("file-chooser") as HTMLInputElement;
    const opened = vi.spyOn(chooser, "click").mockImplementation(() => undefined);
    fireEvent.click(entry);
    expect(input().value).toBe("mira");
    expect(opened).toHaveBeenCalledTimes(1);
    fireEvent.change(chooser, { target: { files: [new File(["hola"], "nota.txt")] } });
    expect(calls.map((c) => [c.how, c.name])).toEqual([["blob", "nota.txt"]]);
  });

  it("offers no upload and ignores dropped files without an uploader", async () => {
    await mountPage();
    raise("orb-drag-over", { over: true });
    expect(screen.queryByTestId("drop-overlay")).toBeNull();
    type("@");
    await waitFor(() => expect(rows().length).toBeGreaterThan(0));
    expect(rows()).not.toContain("Subir desde tu computadora…");
  });
});

describe("the transcription client", () => {
  // jsdom's FormData and File are not the ones Node's fetch can send, so the test hands the client
  // Node's own; a web view has only the one kind.
  beforeEach(async () => {
    const { Blob: NodeBlob, File: NodeFile } = await import("node:buffer");
    const NodeFormData = (await new Response(new URLSearchParams("a=1")).formData()).constructor;
    vi.stubGlobal("FormData", NodeFormData);
    vi.stubGlobal("File", NodeFile);
    vi.stubGlobal("Blob", NodeBlob);
  });
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["a webm recording", "audio/webm;codecs=opus", "dictado.webm", "audio/webm"],
    ["an mp4 recording", "audio/mp4", "dictado.m4a", "audio/mp4"],
  ])("uploads %s under its own type and name, in Spanish", async (_, recorded, name, sent) => {
    const result = await transcribe(new Blob([new Uint8Array(64)], { type: recorded }));
    expect(result).toEqual({ ok: true, text: "Recuérdame comprar pan" });
    expect(voiceControls(fakeBox.current).transcriptions).toEqual([
      { fileName: name, type: sent, bytes: 64, language: "es" },
    ]);
  });

  it.each([
    ["an empty text", { status: 200, body: { text: "" } }, NOT_UNDERSTOOD_TEXT],
    ["no text", { status: 200, body: { language: "es" } }, NOT_UNDERSTOOD_TEXT],
    ["a failed call", { status: 500, body: { detail: "caído" } }, TRANSCRIBE_FAILED_TEXT],
  ])("%s reads %j", async (_, reply, error) => {
    voiceControls(fakeBox.current).transcribeReplies.push(reply);
    const result = await transcribe(new Blob([new Uint8Array(8)], { type: "audio/webm" }));
    expect(result).toEqual({ ok: false, error });
  });
});

describe("the notifications popover", () => {
  const note = (id: number, read: boolean, sender?: string): PanelNotification => ({
    id,
    type: "task_assigned",
    content: `aviso ${id}`,
    sender_name: sender,
    created_at: new Date(Date.now() - id * 60_000).toISOString(),
    read_at: read ? new Date().toISOString() : null,
  });

  it("badges the unread up to 9+, lists the first 8 and marks all read on closing", () => {
    const markAsRead = vi.fn();
    const notifications = Array.from({ length: 12 }, (_, i) =>
      note(i + 1, i === 0, i === 1 ? "luis" : undefined),
    );
    render(<V3NotificationsButton feed={{ notifications, markAsRead }} agentName="Velmora" />);
    const button = screen.getByRole("button", { name: "Notificaciones, 11 sin leer" });
    expect(button.textContent).toContain("9+");
    fireEvent.click(button);
    const popover = screen.getByRole("dialog", { name: "Notificaciones" });
    const items = within(popover).getAllByRole("listitem");
    expect(items).toHaveLength(8);
    expect(items[1].textContent).toBe("Laviso 2hace 2 minsin leer");
    expect(items[2].textContent?.startsWith("V")).toBe(true);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(markAsRead.mock.calls.map(([id]) => id)).toEqual([2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
  });

  it("says there is nothing new", () => {
    render(
      <V3NotificationsButton feed={{ notifications: [], markAsRead: vi.fn() }} agentName="V" />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Notificaciones" }));
    expect(screen.getByText("Nada nuevo por ahora.")).toBeTruthy();
  });
});

describe("the dialog for this computer", () => {
  it("starts on Cerrar and closes with it or with Escape", () => {
    const onClose = vi.fn();
    render(
      <ThisComputerDialog onClose={onClose}>
        <p>ajustes</p>
      </ThisComputerDialog>,
    );
    const close = screen.getByRole("button", { name: "Cerrar" });
    expect(document.activeElement).toBe(close);
    expect(screen.getByRole("dialog", { name: "Esta computadora" }).textContent).toContain(
      "ajustes",
    );
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.click(close);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
