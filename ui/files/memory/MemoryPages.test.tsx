// The memory pages against the fake box: teaching, forgetting and its undo with the time left,
// the documents' paging and deletions, the rules' undo and the box that knows no instructions.
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { memoryControls } from "../../../tests/fakebox/routes/memory";
import { answerAsk } from "../../testing/asks";
import { mountSignedIn as mount, signedInPageBox } from "../../testing/signedInPage";
import { AssistantConfigProvider } from "../../shell/client";
import { ClassicMemoryPage } from "./ClassicMemoryPage";
import { V3MemoryPage } from "./V3MemoryPage";

const box = signedInPageBox();
const props = { onTab: () => undefined };
const writes = (prefix: string) =>
  box.current.log
    .filter((e) => e.method !== "GET" && e.path.includes(`/api/v1/${prefix}`))
    .map((e) => ({ method: e.method, path: e.path.replace(/.*\/api\/v1\//, ""), body: e.body }));

const openTab = async (name: string) => {
  mount(<V3MemoryPage {...props} />);
  fireEvent.click(await screen.findByRole("tab", { name }));
};

describe("v3 memories", () => {
  it("teaches with the guessed category, says a duplicate, and undoes the new memory", async () => {
    await openTab("Recuerdos");
    const field = await screen.findByLabelText("Enséñame algo sobre ti");
    fireEvent.change(field, { target: { value: "mi perro se llama Chispa" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(await screen.findByText("Lo recordaré · lo guardé en Relaciones")).toBeTruthy();
    expect(writes("memories")[0].body).toEqual({
      fact: "mi perro se llama Chispa",
      category: "relationships",
      importance: "normal",
      source: "manual",
    });
    fireEvent.click(screen.getByRole("button", { name: "Deshacer" }));
    await waitFor(() => expect(screen.queryByText("mi perro se llama Chispa")).toBeNull());
    expect(writes("memories").map((w) => w.method)).toEqual(["POST", "DELETE"]);

    fireEvent.change(field, { target: { value: "Vivo en Guadalajara" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(await screen.findByText("Eso ya lo sabía")).toBeTruthy();
  });

  it("forgets a temporary memory and brings it back with the same fields and its ten days", async () => {
    const knowledge = memoryControls(box.current).of("p-ana");
    knowledge.memories.push({
      id: "m-temp",
      fact: "Mi sobrina visita en diciembre y se queda una semana entera con nosotros",
      category: "relationships",
      importance: "high",
      source: "telegram",
      origin: { kind: "conversation", channel: "telegram", conversation_title: "Viaje" },
      created_at: new Date(Date.now() - 60_000).toISOString(),
      expires_at: new Date(Date.now() + 10 * 86_400_000 - 3_600_000).toISOString(),
    });
    await openTab("Recuerdos");
    const item = (await screen.findByText(/Mi sobrina visita/)).closest("li") as HTMLElement;
    expect(within(item).getByText(/De Telegram, en «Viaje» · hace 1 min/)).toBeTruthy();
    expect(within(item).getByText(/Olvido en 10 días/)).toBeTruthy();
    fireEvent.click(within(item).getByRole("button", { name: "Olvidar" }));
    expect(
      await screen.findByText("Olvidé «Mi sobrina visita en diciembre y se qued…»"),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Deshacer" }));
    expect(await screen.findByText("Lo volví a recordar")).toBeTruthy();
    const sent = writes("memories");
    expect(sent.map((w) => w.method)).toEqual(["DELETE", "POST", "PATCH"]);
    expect(sent[1].body).toEqual({
      fact: "Mi sobrina visita en diciembre y se queda una semana entera con nosotros",
      category: "relationships",
      importance: "high",
      source: "telegram",
      origin: { kind: "conversation", channel: "telegram", conversation_title: "Viaje" },
    });
    expect(sent[2].path).toMatch(/^memories\/m-\d+\/ttl$/);
    expect(sent[2].body).toEqual({ ttl_days: 10 });
  });
});

describe("v3 documents", () => {
  it("reads a large base in pages and deletes a document eight at a time", async () => {
    memoryControls(box.current).seedDocument("p-ana", "manual.md", 1198);
    await openTab("Documentos");
    const row = (await screen.findByText("manual.md")).closest(".cf-row") as HTMLElement;
    const reads = box.current.requests("GET", "rag/documents").map((e) => e.query.offset);
    expect(reads).toEqual(["0", "500", "1000"]);
    fireEvent.click(within(row).getByRole("button", { name: "Quitar" }));
    fireEvent.click(within(row).getByRole("button", { name: "Sí" }));
    // 150 rounds of eight deletions: slow on a loaded machine, so only the test's bound is wide.
    expect(
      await screen.findByText("Quité «manual.md» y sus 1198 fragmentos", {}, { timeout: 50_000 }),
    ).toBeTruthy();
    expect(memoryControls(box.current).of("p-ana").chunks).toHaveLength(2);
  }, 60_000);

  it("refuses a name it cannot read without sending it", async () => {
    await openTab("Documentos");
    const input = await screen.findByLabelText("Elegir archivos");
    fireEvent.change(input, { target: { files: [new File(["hola"], "foto.png")] } });
    expect(
      await screen.findByText("«foto.png» no lo sé leer: solo PDF, DOCX, TXT o MD"),
    ).toBeTruthy();
    expect(box.current.requests("POST", "rag/ingest/file")).toEqual([]);
  });

  it("marks the question's words and drops a hit", async () => {
    await openTab("Documentos");
    const ask = await screen.findByRole("textbox", { name: "Pregúntale a tus documentos" });
    fireEvent.change(ask, { target: { value: "¿Cuánto es la renta (mensual?" } });
    fireEvent.keyDown(ask, { key: "Enter" });
    const marks = await screen.findAllByText("renta");
    expect(marks.some((m) => m.tagName === "MARK")).toBe(true);
    expect(screen.getAllByText(/contrato\.pdf · fragmento 2/).length).toBeGreaterThan(0);
  });
});

describe("v3 rules", () => {
  it("adds a rule, undoes it, and a template adds only what is missing", async () => {
    await openTab("Instrucciones");
    const field = await screen.findByLabelText("Nueva regla");
    fireEvent.change(field, { target: { value: "Usa pesos" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(await screen.findByText("Agregué la regla")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Deshacer" }));
    expect(await screen.findByText("Lo dejé como estaba")).toBeTruthy();
    expect(screen.queryByText("Usa pesos")).toBeNull();
    const puts = box.current.requests("PUT", "settings/instructions").map((e) => e.body);
    expect(puts).toEqual([{ rules: ["Háblame de tú", "Usa pesos"] }, { rules: ["Háblame de tú"] }]);
    const medico = screen.getByText("Médico").closest(".cf-row") as HTMLElement;
    fireEvent.click(within(medico).getByRole("button", { name: "Agregar" }));
    expect(await screen.findByText("Agregué 2 reglas de Médico")).toBeTruthy();
    expect(within(medico).getByRole("button", { name: "Agregar" })).toHaveProperty(
      "disabled",
      true,
    );
  });

  it("says the box is too old when it does not know instructions", async () => {
    memoryControls(box.current).instructionsMissing = true;
    await openTab("Instrucciones");
    expect(
      await screen.findByText(
        "Tu caja todavía no sabe guardar instrucciones: actualízala y vuelve aquí.",
      ),
    ).toBeTruthy();
  });
});

describe("classic memory page", () => {
  const openSection = async (name: RegExp) => {
    mount(
      <AssistantConfigProvider>
        <ClassicMemoryPage dark={false} />
      </AssistantConfigProvider>,
    );
    const nav = await screen.findByRole("navigation", { name: "Secciones de Memoria" });
    fireEvent.click(within(nav).getByRole("button", { name }));
  };

  it("counts the documents' chunks in the overview before the knowledge base is opened", async () => {
    memoryControls(box.current).seedDocument("p-ana", "guia.txt", 3);
    mount(
      <AssistantConfigProvider>
        <ClassicMemoryPage dark={false} />
      </AssistantConfigProvider>,
    );
    const counter = await screen.findByText("Documentos RAG");
    await waitFor(() => expect(counter.previousElementSibling?.textContent).toBe("5"));
  });

  it("creates a memory, says a duplicate, and keeps an edit only when the box says success", async () => {
    await openSection(/^Recuerdos Lo que la IA/);
    expect(await screen.findByText("Identidad (1)")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Nuevo" }));
    fireEvent.change(screen.getByLabelText("Recuerdo"), {
      target: { value: "Vivo en Guadalajara" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Guardar" }));
    expect(
      await screen.findByText("Ya tenías un recuerdo idéntico activo. Te muestro el original."),
    ).toBeTruthy();
    const row = screen.getByText("Vivo en Guadalajara").closest("li") as HTMLElement;
    box.current.script("PATCH", "memories/m-1", { body: { status: "queued" } });
    fireEvent.click(within(row).getByRole("button", { name: "Editar" }));
    fireEvent.change(within(row).getByLabelText("Editar recuerdo"), {
      target: { value: "Vivo en Zapopan" },
    });
    fireEvent.click(within(row).getByRole("button", { name: "Guardar" }));
    expect(await within(row).findByText("Vivo en Guadalajara")).toBeTruthy();
    const temp = screen.getByText(/cliente de Monterrey/).closest("li") as HTMLElement;
    expect(within(temp).getByTitle("TTL inferido por el asistente").textContent).toMatch(
      /^Temporal · [45]d$/,
    );
  });

  it("deletes every chunk of a document larger than the 200 shown", async () => {
    memoryControls(box.current).seedDocument("p-ana", "grande.txt", 450);
    await openSection(/^Base de Conocimiento/);
    const heading = await screen.findByText("grande.txt (198)");
    const card = heading.closest("div.rounded-xl") as HTMLElement;
    fireEvent.click(within(card).getByRole("button", { name: "Eliminar documento" }));
    expect(await answerAsk("Eliminar todos")).toBe('Eliminar todos los chunks de "grande.txt"?');
    await waitFor(() => expect(screen.queryByText(/grande\.txt/)).toBeNull(), { timeout: 50_000 });
    expect(
      memoryControls(box.current)
        .of("p-ana")
        .chunks.map((c) => c.metadata.title),
    ).toEqual(["contrato.pdf", "contrato.pdf"]);
    vi.restoreAllMocks();
  }, 60_000);

  it("keeps the personality's save off while its load failed", async () => {
    box.current.scriptAlways("GET", "settings/personality", { status: 500, body: { detail: "x" } });
    await openSection(/^Personalidad/);
    expect(await screen.findByText("No se pudo cargar la personalidad")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Guardar cambios" })).toHaveProperty(
      "disabled",
      true,
    );
    box.current.unscript("GET", "settings/personality");
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Guardar cambios" })).toHaveProperty(
        "disabled",
        false,
      ),
    );
  });
});
