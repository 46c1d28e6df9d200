import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import ts from "typescript";
import { afterEach, describe, expect, it } from "vitest";
import { askConfirm, askText, confirmText, splitQuestion, tell } from "./asks";
import { AskHost } from "./AskHost";

afterEach(cleanup);

describe("splitQuestion", () => {
  it.each([
    ["¿Cerrar sesión?", { t: "¿Cerrar sesión?" }],
    [
      "Revocar acceso a este dispositivo? Perdera acceso inmediatamente.",
      { t: "Revocar acceso a este dispositivo?", d: "Perdera acceso inmediatamente." },
    ],
    [
      "Primero se prepara todo sin interrumpir; el corte real dura ~5 min. ¿Actualizar ahora?",
      {
        t: "¿Actualizar ahora?",
        d: "Primero se prepara todo sin interrumpir; el corte real dura ~5 min.",
      },
    ],
    [
      "¿Eliminar destino «Casa»?\nEl agente dejará de poder enviar archivos.",
      { t: "¿Eliminar destino «Casa»?", d: "El agente dejará de poder enviar archivos." },
    ],
    ["Esto borra lo viejo.\n\n¿Continuar?", { t: "¿Continuar?", d: "Esto borra lo viejo." }],
    ["Sin pregunta alguna", { t: "Sin pregunta alguna" }],
  ])("%j", (text, parts) => {
    expect(splitQuestion(text)).toEqual(parts);
  });
});

describe.each([false, true])("the question host (v3: %s)", (v3) => {
  it("answers yes only through the verb, and no through Cancelar or Escape", async () => {
    render(<AskHost v3={v3} />);
    const answers: boolean[] = [];
    for (const backOut of ["go", "Cancelar", "Escape"]) {
      const asked = confirmText("¿Borrar «a»? No se puede deshacer.", "Borrar");
      const card = await screen.findByRole("alertdialog");
      expect(within(card).getByText("¿Borrar «a»?")).toBeTruthy();
      expect(within(card).getByText("No se puede deshacer.")).toBeTruthy();
      if (backOut === "go") fireEvent.click(within(card).getByRole("button", { name: "Borrar" }));
      else if (backOut === "Cancelar") fireEvent.click(within(card).getByText("Cancelar"));
      else fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
      answers.push(await asked);
      await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    }
    expect(answers).toEqual([true, false, false]);
  });

  it("shows one question at a time, in the order asked", async () => {
    render(<AskHost v3={v3} />);
    const first = askConfirm({ t: "¿Primera?", verbo: "Sí" });
    const second = tell("Segunda");
    expect((await screen.findByRole("alertdialog")).textContent).toContain("¿Primera?");
    expect(screen.getAllByRole("alertdialog")).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Sí" }));
    expect(await first).toBe(true);
    const notice = await screen.findByRole("alertdialog");
    expect(notice.textContent).toContain("Segunda");
    fireEvent.click(within(notice).getByRole("button", { name: "Entendido" }));
    await second;
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
  });

  it("starts a notice on «Entendido», and Escape gives the focus back to what had it", async () => {
    const opener = document.body.appendChild(document.createElement("button"));
    opener.focus();
    render(<AskHost v3={v3} />);
    const told = tell("Se cerró la conversación");
    const notice = await screen.findByRole("alertdialog");
    expect(document.activeElement).toBe(within(notice).getByRole("button", { name: "Entendido" }));
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: "Escape" });
    await told;
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  it("hands back the text typed, and nothing while the field is empty", async () => {
    render(<AskHost v3={v3} />);
    const typed = askText({ t: "¿Código?", campo: "Código TOTP", verbo: "Enviar" });
    const field = await screen.findByLabelText("Código TOTP");
    const send = screen.getByRole("button", { name: "Enviar" }) as HTMLButtonElement;
    expect(send.disabled).toBe(true);
    fireEvent.change(field, { target: { value: "123456" } });
    fireEvent.click(send);
    expect(await typed).toBe("123456");

    const left = askText({ t: "¿Código?", campo: "Código TOTP", verbo: "Enviar" });
    fireEvent.click(await screen.findByText("Cancelar"));
    expect(await left).toBeNull();
  });
});

it("a question asked before any host is on screen waits for one", async () => {
  const asked = confirmText("¿Seguir?", "Seguir");
  render(<AskHost v3={false} />);
  fireEvent.click(await screen.findByRole("button", { name: "Seguir" }));
  await act(async () => expect(await asked).toBe(true));
});

// The engine's own boxes draw as black rectangles where the web view cannot parent them and stop
// every script while open; the program asks its questions through the host above instead.
describe("the interface's sources", () => {
  const ui = join(__dirname, "..", "..");
  const sources = (readdirSync(ui, { recursive: true }) as string[]).filter(
    (path) => /\.tsx?$/.test(path) && !/\.test\.tsx?$/.test(path) && !path.includes("node_modules"),
  );
  const NATIVE = new Set(["confirm", "alert", "prompt"]);
  const GLOBALS = new Set(["window", "globalThis", "self", "top", "parent"]);

  function nativeBoxes(path: string, text = readFileSync(join(ui, path), "utf8")): string[] {
    const file = ts.createSourceFile(path, text, ts.ScriptTarget.Latest, true);
    const declared = new Set<string>();
    const calls: ts.Identifier[] = [];
    const found: string[] = [];
    const where = (node: ts.Node) =>
      `${path}:${file.getLineAndCharacterOfPosition(node.getStart()).line + 1}`;
    const visit = (node: ts.Node) => {
      if (
        (ts.isVariableDeclaration(node) ||
          ts.isParameter(node) ||
          ts.isBindingElement(node) ||
          ts.isFunctionDeclaration(node) ||
          ts.isImportSpecifier(node)) &&
        node.name &&
        ts.isIdentifier(node.name)
      )
        declared.add(node.name.text);
      if (ts.isCallExpression(node) && ts.isIdentifier(node.expression))
        if (NATIVE.has(node.expression.text)) calls.push(node.expression);
      const member = ts.isPropertyAccessExpression(node)
        ? node.name.text
        : ts.isElementAccessExpression(node) && ts.isStringLiteral(node.argumentExpression)
          ? node.argumentExpression.text
          : null;
      if (
        member !== null &&
        NATIVE.has(member) &&
        ts.isIdentifier((node as ts.PropertyAccessExpression).expression) &&
        GLOBALS.has(((node as ts.PropertyAccessExpression).expression as ts.Identifier).text)
      )
        found.push(where(node));
      ts.forEachChild(node, visit);
    };
    visit(file);
    for (const call of calls) if (!declared.has(call.text)) found.push(where(call));
    return found;
  }

  it("open none of the engine's own boxes", () => {
    expect(sources.length).toBeGreaterThan(100);
    expect(sources.flatMap((path) => nativeBoxes(path))).toEqual([]);
  });

  it("the check finds each way of reaching them, and not a function of the same name", () => {
    const text = [
      "window.confirm('a');",
      "globalThis['alert']('b');",
      "const ask = self.prompt;",
      "alert('d');",
      "function f(confirm: (t: string) => boolean) { return confirm('e'); }",
      "props.prompt('f');",
    ].join("\n");
    expect(nativeBoxes("probe.ts", text)).toEqual([
      "probe.ts:1",
      "probe.ts:2",
      "probe.ts:3",
      "probe.ts:4",
    ]);
  });
});
