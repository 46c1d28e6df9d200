// The classic chat page against the fake box: sending and its settings, ghost mode on every way
// out of a conversation, documents the assistant created, the task chat, the busy registry, the
// "@" picker, the list's rename and delete, and older pages.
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
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ScriptStep } from "../../../tests/fakebox";
import { chatLine, seedConversation } from "../../../tests/fakebox/routes/chat";
import { NotificationProvider, useNotification } from "../../shell/notifications";
import { useVoiceBusySource, useVoiceBusyState, VoiceBusyProvider } from "../../voice";
import { boxForTests } from "../common/boxForTests";
import { ClassicChatPage, type ClassicChatMounts } from "./ClassicChatPage";
import { taskPrompt, type ChatTask } from "./pageRules";

const fakeBox = boxForTests("signed-in");

// Each step waits on a real socket to the fake box; on a loaded machine that can take longer than
// the library's default second.
configure({ asyncUtilTimeout: 5_000 });

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

let beforeLogout: (() => unknown) | null = null;
const auth = {
  agentName: "Velmora",
  voiceId: "",
  logout: vi.fn(),
  setBeforeLogout: (callback: (() => unknown) | null) => {
    beforeLogout = callback;
  },
};

function BusyProbe() {
  const busy = useVoiceBusyState();
  return <output data-testid="busy">{busy.isBusy ? busy.busyLabel : "libre"}</output>;
}

function ConnectionProbe() {
  return <output data-testid="socket">{String(useNotification().isConnected)}</output>;
}

let setOtherBusy: (busy: boolean) => void = () => undefined;
function OtherSource() {
  const [busy, setBusy] = useState(false);
  setOtherBusy = setBusy;
  useVoiceBusySource("voice-overlay", "Conversación por voz", busy);
  return null;
}

interface MountOptions {
  mounts?: ClassicChatMounts;
  /** Signed in to the notifications socket as this profile; none by default. */
  profileId?: string;
  pendingQuery?: string | null;
  onQueryUsed?: () => void;
}

async function mountPage(options: MountOptions = {}) {
  render(
    <NotificationProvider profileId={options.profileId ?? null}>
      <VoiceBusyProvider>
        <ClassicChatPage
          auth={auth}
          dark={false}
          pendingQuery={options.pendingQuery ?? null}
          onQueryUsed={options.onQueryUsed ?? (() => undefined)}
          mounts={options.mounts}
        />
        <BusyProbe />
        <ConnectionProbe />
        <OtherSource />
      </VoiceBusyProvider>
    </NotificationProvider>,
  );
  await screen.findByRole("button", { name: /^Tu día/ });
}

const input = () => screen.getByRole("textbox", { name: "Mensaje" }) as HTMLTextAreaElement;
const chatRequests = () => fakeBox.current.requests("POST", "chat/stream");
const lastRequest = () => chatRequests().at(-1)?.body as Record<string, unknown>;
/** Every POST that would keep something of a conversation on the box. */
/** The saves the box got, by path, so a failure names what was posted. */
const posts = () =>
  fakeBox.current.log
    .filter((e) => e.method === "POST" && e.path.includes("/conversations/"))
    .map((e) => e.path);

function type(text: string) {
  fireEvent.change(input(), { target: { value: text, selectionStart: text.length } });
}

async function sendAndWait(text: string) {
  const before = chatRequests().length;
  type(text);
  fireEvent.keyDown(input(), { key: "Enter" });
  await waitFor(() => expect(chatRequests()).toHaveLength(before + 1));
  await waitFor(() => expect(screen.getByTestId("busy").textContent).toBe("libre"));
}

const streamed = (lines: Record<string, unknown>[], chunkDelayMs = 0): ScriptStep => ({
  chunks: lines.map(chatLine),
  chunkDelayMs,
});

/** The next answers of the box, one step each. */
const answers = (...steps: ScriptStep[]) => fakeBox.current.script("POST", "chat/stream", ...steps);

/** An answer of these text pieces, `chunkDelayMs` apart. */
const texts = (pieces: string[], chunkDelayMs = 0) =>
  streamed(
    pieces.map((content) => ({ type: "text", content })),
    chunkDelayMs,
  );

describe("sending", () => {
  it("sends on Enter, not on Shift+Enter, clears at once and carries the page's settings", async () => {
    window.localStorage.setItem("ai_show_tokens_per_sec", "true");
    await mountPage();
    type("hola");
    fireEvent.keyDown(input(), { key: "Enter", shiftKey: true });
    expect(chatRequests()).toHaveLength(0);
    fireEvent.keyDown(input(), { key: "Enter" });
    expect(input().value).toBe("");
    await screen.findByText("Recibí tu mensaje: «hola».");
    expect(await screen.findByText("⚡ 30.0 t/s")).toBeTruthy();
    expect(lastRequest()).toMatchObject({ message: "hola", web_search: false, think: true });
    expect(lastRequest()).not.toHaveProperty("voice");
    expect(lastRequest()).not.toHaveProperty("task_id");

    fireEvent.click(screen.getByRole("button", { name: "Voz automática: desactivada" }));
    fireEvent.click(screen.getByRole("button", { name: "Pensamiento profundo activado" }));
    await sendAndWait("otra");
    expect(lastRequest()).toMatchObject({ voice: "em_santa", think: false });

    type("   ");
    fireEvent.keyDown(input(), { key: "Enter" });
    expect(chatRequests()).toHaveLength(2);
  });

  it("shows the status while waiting and the reasoning as it runs, then collapsed with its length", async () => {
    await mountPage();
    answers(
      streamed(
        [
          { type: "status", content: "Busco en la web", icon: "globe" },
          { type: "thinking", content: "Primero miro.\nLuego decido" },
          { type: "text", content: "Listo." },
        ],
        150,
      ),
    );
    type("busca");
    fireEvent.keyDown(input(), { key: "Enter" });
    await waitFor(() => expect(screen.getByTestId("waiting").textContent).toBe("Busco en la web"));
    expect(screen.getByTestId("chat-subtitle").textContent).toBe("Busco en la web");
    const reasoning = await screen.findByText("Pensando");
    expect(reasoning.parentElement?.textContent).toContain("Luego decido▋");
    await screen.findByText("Razonamiento");
    expect(screen.getByText("· 4 p")).toBeTruthy();
    expect(screen.getByTestId("chat-subtitle").textContent).toBe("Local · Privado");
  });

  it("puts the pending question into the input and reports it taken", async () => {
    const used = vi.fn();
    await mountPage({ pendingQuery: "¿Qué tengo hoy?", onQueryUsed: used });
    expect(input().value).toBe("¿Qué tengo hoy?");
    await waitFor(() => expect(used).toHaveBeenCalledTimes(1));
    expect(chatRequests()).toHaveLength(0);
  });
});

describe("ghost mode", () => {
  it("switching saves nothing, ends ghost mode and shows the other conversation", async () => {
    seedConversation(fakeBox.current, 2, { title: "Sembrada" });
    await mountPage();
    fireEvent.click(screen.getByRole("button", { name: "Activar modo fantasma" }));
    expect(screen.getByTestId("chat-subtitle").textContent).toBe("👻 Modo fantasma · no aprenderé");
    await sendAndWait("secreto");
    fireEvent.click(screen.getByRole("button", { name: /^Sembrada/ }));
    await screen.findByText("mensaje 2");
    expect(screen.getByRole("button", { name: "Activar modo fantasma" })).toBeTruthy();
    expect(posts()).toEqual([]);
  });

  it("a new conversation in ghost mode saves nothing", async () => {
    await mountPage();
    fireEvent.click(screen.getByRole("button", { name: "Activar modo fantasma" }));
    await sendAndWait("secreto");
    fireEvent.click(screen.getAllByRole("button", { name: "Nuevo chat" })[0]);
    expect(await screen.findByText("Hola, soy Velmora")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Activar modo fantasma" })).toBeTruthy();
    await act(async () => {
      await beforeLogout?.();
    });
    expect(posts()).toEqual([]);
  });

  it("before logout a ghost chat posts nothing and a normal one posts what was not saved", async () => {
    await mountPage();
    fireEvent.click(screen.getByRole("button", { name: "Activar modo fantasma" }));
    await sendAndWait("secreto");
    await act(async () => {
      await beforeLogout?.();
    });
    expect(posts()).toEqual([]);

    fireEvent.click(screen.getByRole("button", { name: "Modo Fantasma activo" }));
    // A stopped answer is never stored by the engine, so only the save before logout keeps it.
    answers(texts(["Empiezo", " tarde"], 2000));
    type("cuéntame");
    fireEvent.keyDown(input(), { key: "Enter" });
    await screen.findByText("Empiezo", { exact: false });
    fireEvent.click(screen.getByRole("button", { name: "Detener respuesta" }));
    await waitFor(() => expect(screen.getByTestId("busy").textContent).toBe("libre"));
    expect(posts()).toEqual([]);
    await act(async () => {
      await beforeLogout?.();
    });
    const saved = fakeBox.current.state.conversations.find((c) => c.kind === "normal");
    expect(saved?.messages.map((m) => [m.role, m.content])).toEqual([
      ["user", "cuéntame"],
      ["assistant", "Empiezo"],
    ]);
  });
});

describe("documents the assistant created", () => {
  const plan = {
    name: "plan-semana.md",
    ext: ".md",
    size: 200,
    rel_path: "documentos/plan-semana.md",
  };

  it("opens a created Markdown file in the studio, not a download, and never replaces an open one", async () => {
    await mountPage();
    answers(
      streamed([
        { type: "text", content: "Aquí tienes." },
        { type: "file_created", content: { ...plan, download_url: "/files/download?p=1" } },
      ]),
      streamed([
        { type: "text", content: "Hecho." },
        { type: "file_created", content: plan },
      ]),
      streamed([
        { type: "text", content: "Otro." },
        {
          type: "file_created",
          content: { name: "notas.txt", ext: ".txt", size: 9, rel_path: "documentos/notas.txt" },
        },
      ]),
    );
    await sendAndWait("uno");
    expect(screen.queryByRole("button", { name: "Cerrar Document Studio" })).toBeNull();
    await sendAndWait("dos");
    await screen.findByRole("button", { name: "Cerrar Document Studio" });
    expect(screen.getByTestId("conversation-list").dataset.expanded).toBe("false");
    expect(screen.getByRole("button", { name: "Mejora el estilo" })).toBeTruthy();
    await sendAndWait("tres");
    expect(lastRequest().active_document).toMatchObject({ rel_path: plan.rel_path });
    await waitFor(() =>
      expect(
        fakeBox.current.requests("GET", "user-files/preview").map((r) => r.query.path),
      ).toEqual([plan.rel_path]),
    );
  });

  it("saves a changed document with Ctrl+S, and a quick edit only fills the input", async () => {
    await mountPage();
    answers(streamed([{ type: "file_created", content: plan }]));
    await sendAndWait("haz un plan");
    await screen.findByRole("button", { name: "Cerrar Document Studio" });
    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    fireEvent.click(screen.getByRole("button", { name: "Editar" }));
    const editor = await screen.findByRole("textbox", { name: "Editor del documento" });
    fireEvent.change(editor, { target: { value: "# Plan nuevo" } });
    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    await waitFor(() =>
      expect(fakeBox.current.requests("PATCH", "user-files/content").map((r) => r.body)).toEqual([
        { path: plan.rel_path, content: "# Plan nuevo", change_summary: "Edición manual" },
      ]),
    );
    fireEvent.click(screen.getByRole("button", { name: "Hazlo más formal" }));
    expect(input().value).toBe("Hazlo más formal");
    expect(chatRequests()).toHaveLength(1);
  });
});

describe("the task chat", () => {
  const settings = (task: ChatTask): ClassicChatMounts => ({
    SettingsDialog: ({ onStartTask }) => (
      <button type="button" onClick={() => onStartTask(task)}>
        Empezar tarea
      </button>
    ),
  });

  it.each([
    { id: 42, title: "Informe Q3", description: "Cerrar el trimestre", target_path: "/srv/q3" },
    { id: "t-7", title: "Limpiar descargas" },
  ])(
    "starts a new conversation and sends the prepared text with the task's id: %j",
    async (task) => {
      seedConversation(fakeBox.current, 2, { title: "Sembrada" });
      await mountPage({ mounts: settings(task) });
      fireEvent.click(screen.getByRole("button", { name: /^Sembrada/ }));
      await screen.findByText("mensaje 2");
      fireEvent.click(screen.getByRole("button", { name: "Ajustes" }));
      fireEvent.click(screen.getByRole("button", { name: "Empezar tarea" }));
      expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(task.title);
      expect(screen.getByTestId("chat-subtitle").textContent).toBe("Tarea activa");
      await waitFor(() => expect(chatRequests()).toHaveLength(1));
      expect(lastRequest()).toMatchObject({ message: taskPrompt(task), task_id: task.id });
      expect(lastRequest().messages).toEqual([{ role: "user", content: taskPrompt(task) }]);
      await waitFor(() => expect(screen.getByTestId("busy").textContent).toBe("libre"));
      fireEvent.click(screen.getAllByRole("button", { name: "Nuevo chat" })[0]);
      expect(screen.getByTestId("chat-subtitle").textContent).toBe("Local · Privado");
    },
  );
});

describe("the voice-busy registry", () => {
  it("holds text-chat exactly while an answer streams, and another busy source holds the input", async () => {
    await mountPage();
    answers(texts(["uno", " dos"], 300));
    expect(screen.getByTestId("busy").textContent).toBe("libre");
    type("hola");
    fireEvent.keyDown(input(), { key: "Enter" });
    expect(screen.getByTestId("busy").textContent).toBe("Chat de texto");
    await waitFor(() => expect(screen.getByTestId("busy").textContent).toBe("libre"));
    expect(screen.getByText("uno dos")).toBeTruthy();

    act(() => setOtherBusy(true));
    expect(input().disabled).toBe(true);
    expect(input().placeholder).toBe("Conversación por voz… espera un momento");
    type("ahora");
    fireEvent.keyDown(input(), { key: "Enter" });
    act(() => setOtherBusy(false));
    expect(input().placeholder).toBe("Escribe un mensaje… (@ para rutas)");
    expect(chatRequests()).toHaveLength(1);
  });
});

describe("the @ picker", () => {
  it("completes folders with their separator and keeps going, a file with a space, and closes on Escape", async () => {
    await mountPage();
    type("mira @C");
    await screen.findByRole("option", { name: /C:\\/ });
    fireEvent.keyDown(input(), { key: "Enter" });
    expect(input().value).toBe("mira @C:\\");
    expect(chatRequests()).toHaveLength(0);
    type("mira @C:\\Use");
    await screen.findByRole("option", { name: /Users/ });
    fireEvent.keyDown(input(), { key: "Tab" });
    expect(input().value).toBe("mira @C:\\Users\\");
    await screen.findByRole("option", { name: /ana/ });
    type("mira @C:\\Users\\ana\\no");
    await screen.findByRole("option", { name: /notas\.txt/ });
    fireEvent.keyDown(input(), { key: "Enter" });
    expect(input().value).toBe("mira @C:\\Users\\ana\\notas.txt ");
    expect(screen.queryByRole("listbox")).toBeNull();

    type("@/home/ana/");
    const list = await screen.findByRole("listbox");
    fireEvent.keyDown(input(), { key: "Escape" });
    expect(list.isConnected).toBe(false);
  });

  it("closes 150 ms after the input loses focus, and a press inside keeps the focus", async () => {
    await mountPage();
    type("@/home/ana/");
    const list = await screen.findByRole("listbox");
    expect(fireEvent.mouseDown(list)).toBe(false);
    vi.useFakeTimers();
    fireEvent.blur(input());
    act(() => vi.advanceTimersByTime(149));
    expect(screen.queryByRole("listbox")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});

describe("the conversation list", () => {
  it("renames inline, ignores a blank name, and deleting the open one starts a new one", async () => {
    const seeded = seedConversation(fakeBox.current, 2, { title: "Sembrada" });
    await mountPage();
    fireEvent.click(screen.getByRole("button", { name: /^Sembrada/ }));
    await screen.findByText("mensaje 2");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Sembrada");

    fireEvent.click(screen.getByRole("button", { name: "Renombrar Sembrada" }));
    const field = screen.getByRole("textbox", { name: "Nuevo nombre" });
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(fakeBox.current.requests("PATCH", "conversations/:id/title")).toHaveLength(0);
    fireEvent.click(screen.getByRole("button", { name: "Renombrar Sembrada" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Nuevo nombre" }), {
      target: { value: "Compras" },
    });
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Nuevo nombre" }), { key: "Escape" });
    expect(screen.getByRole("button", { name: /^Sembrada/ })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Renombrar Sembrada" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Nuevo nombre" }), {
      target: { value: "Compras" },
    });
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Nuevo nombre" }), { key: "Enter" });
    await waitFor(() => expect(seeded.title).toBe("Compras"));

    expect(screen.queryByRole("button", { name: "Eliminar Tu día" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Eliminar Compras" }));
    const dialog = screen.getByRole("alertdialog");
    expect(within(dialog).getByText("¿Eliminar chat?")).toBeTruthy();
    expect(within(dialog).getByText("No podrás deshacer esta acción.")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Eliminar" }));
    expect(await screen.findByText("Hola, soy Velmora")).toBeTruthy();
    expect(fakeBox.current.state.conversations.some((c) => c.id === seeded.id)).toBe(false);
    expect(screen.queryByRole("button", { name: /^Compras/ })).toBeNull();
  });

  it("loads older pages one at a time near the top while a page brought 40", async () => {
    seedConversation(fakeBox.current, 85, { title: "Larga" });
    await mountPage();
    fireEvent.click(screen.getByRole("button", { name: /^Larga/ }));
    await screen.findByText("mensaje 85");
    await waitFor(() => expect(screen.getByTestId("messages").children).toHaveLength(40));
    const scroller = screen.getByTestId("chat-scroller");
    fireEvent.scroll(scroller);
    fireEvent.scroll(scroller);
    await waitFor(() => expect(screen.getByTestId("messages").children).toHaveLength(80));
    fireEvent.scroll(scroller);
    await waitFor(() => expect(screen.getByTestId("messages").children).toHaveLength(85));
    fireEvent.scroll(scroller);
    const pages = fakeBox.current.log.filter(
      (e) => e.method === "GET" && e.path.endsWith("/messages"),
    );
    expect(pages.map((e) => e.query.before_id !== undefined)).toEqual([false, true, true]);
  });
});

describe("item bar and memory note in the page", () => {
  it("shows what the assistant noted and remembered, and undoes it on the box", async () => {
    await mountPage();
    await sendAndWait("anota pan y recuerda que me gusta el té");
    expect(screen.getByTestId("memory-note").textContent).toBe(
      "🧠 Recordaré: anota pan y recuerda que me gusta el té",
    );
    const bar = screen.getByTestId("item-toast");
    expect(bar.textContent).toContain("📝Creado: anota pan");
    fireEvent.click(within(bar).getByRole("button", { name: /Deshacer · \d+s/ }));
    await within(bar).findByText("Deshecho");
    const [undo] = fakeBox.current.requests("POST", "items/undo");
    expect(undo.body).toEqual({ session_id: window.sessionStorage.getItem("_items_session") });
    await sendAndWait("otra cosa");
    expect(screen.queryByTestId("memory-note")).toBeNull();
  });
});

describe("incoming notifications", () => {
  it("shows the first three not yet closed", async () => {
    window.localStorage.setItem("notif_sound", "false");
    await mountPage({ profileId: "p-ana" });
    await waitFor(() => expect(screen.getByTestId("socket").textContent).toBe("true"));
    for (const n of [1, 2, 3, 4]) {
      fakeBox.current.notify({ type: "info", id: `n${n}`, content: `Aviso ${n}` }, "p-ana");
    }
    await screen.findByText("Aviso 3");
    expect(screen.queryByText("Aviso 4")).toBeNull();
    const first = screen.getByText("Aviso 1").closest('[role="status"]') as HTMLElement;
    fireEvent.click(within(first).getByRole("button", { name: "Cerrar" }));
    await screen.findByText("Aviso 4");
    expect(screen.queryByText("Aviso 1")).toBeNull();
  });
});
