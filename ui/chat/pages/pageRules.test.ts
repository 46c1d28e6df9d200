import { describe, expect, it } from "vitest";
import type { ChatFileRef, ChatMessage } from "../types";
import {
  classicHeader,
  countBadge,
  createdDocument,
  taskPrompt,
  tokensPerSecond,
} from "./pageRules";

describe("tokens per second", () => {
  it.each([
    ["12 tokens in 0.4 s", { eval_count: 12, eval_duration: 400_000_000 }, 30],
    ["a zero duration", { eval_count: 12, eval_duration: 0 }, null],
    ["no duration", { eval_count: 12 }, null],
    ["no usage at all", undefined, null],
    ["counts sent as text", { eval_count: "12", eval_duration: "400000000" }, null],
    ["a negative duration", { eval_count: 12, eval_duration: -5 }, null],
    ["not a number", { eval_count: Number.NaN, eval_duration: 1e9 }, null],
  ])("%s", (_, usage, expected) => {
    expect(tokensPerSecond(usage as never)).toBe(expected);
  });
});

describe("the task chat's first message", () => {
  const tail =
    "\n\nAnaliza esta tarea, revisa los archivos disponibles en el espacio de trabajo y dame un plan de acción claro para abordarla.";
  it.each([
    ["title only", { id: 4, title: "Informe" }, 'Estoy iniciando la tarea: "Informe".'],
    [
      "with description and target path",
      { id: 4, title: "Informe", description: "Cerrar Q3", target_path: "C:\\Informes" },
      'Estoy iniciando la tarea: "Informe".\nDescripción: Cerrar Q3.\nRuta objetivo: C:\\Informes.',
    ],
    [
      "a blank description is left out",
      { id: 4, title: "Informe", description: "  ", target_path: "/srv/q3" },
      'Estoy iniciando la tarea: "Informe".\nRuta objetivo: /srv/q3.',
    ],
  ])("%s", (_, task, head) => {
    expect(taskPrompt(task)).toBe(head + tail);
  });
});

describe("the classic header", () => {
  const base = {
    agentName: "Velmora",
    title: "Compras",
    ghost: false,
    task: null,
    waiting: false,
    statusText: null,
  };
  it.each([
    ["idle", {}, "Compras", "Local · Privado"],
    ["an untitled conversation", { title: "  " }, "Velmora", "Local · Privado"],
    ["waiting with a status", { waiting: true, statusText: "Buscando" }, "Compras", "Buscando"],
    ["waiting without one", { waiting: true }, "Compras", "Pensando…"],
    ["a task", { task: { id: 1, title: "Informe" }, waiting: true }, "Informe", "Tarea activa"],
    ["a task without a title", { task: { id: 1, title: "" } }, "Tarea", "Tarea activa"],
    [
      "ghost over everything",
      { ghost: true, task: { id: 1, title: "x" }, waiting: true },
      "x",
      "👻 Modo fantasma · no aprenderé",
    ],
  ])("%s", (_, change, title, subtitle) => {
    expect(classicHeader({ ...base, ...change })).toEqual({ title, subtitle });
  });

  it("counts the list up to nine", () => {
    expect([0, 9, 10, 120].map(countBadge)).toEqual(["0", "9", "9+", "9+"]);
  });
});

describe("the document an answer created", () => {
  const file = (name: string, extra: Partial<ChatFileRef> = {}): ChatFileRef => ({
    name,
    ext: name.slice(name.lastIndexOf(".")),
    size: 10,
    rel_path: `docs/${name}`,
    ...extra,
  });
  const answer = (id: string, files: ChatFileRef[]): ChatMessage => ({
    id,
    role: "assistant",
    content: "listo",
    timestamp: "10:00",
    createdFiles: files,
  });
  const user: ChatMessage = { id: "u", role: "user", content: "hola", timestamp: "10:00" };

  it.each([
    ["a Markdown file kept on the box", [answer("a", [file("plan.md")])], "docs/plan.md"],
    ["upper-case extension", [answer("a", [file("NOTA.TXT")])], "docs/NOTA.TXT"],
    [
      "one with a download address",
      [answer("a", [file("plan.md", { download_url: "/f/plan.md" })])],
      null,
    ],
    ["a Word file", [answer("a", [file("carta.docx")])], null],
    ["the last of several", [answer("a", [file("a.md"), file("b.html")])], "docs/b.html"],
    ["only the last answer counts", [answer("a", [file("a.md")]), user, answer("b", [])], null],
  ])("%s", (_, messages, path) => {
    expect(createdDocument(messages)?.file.rel_path ?? null).toBe(path);
  });
});
