import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHostForTest } from "../../testing/fakeHost";
import { AnswerMarkdown } from "./AnswerMarkdown";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const ANSWER = [
  "Mira [la página](https://example.org/a), [esto](javascript:alert(1)) y [aquello](file:///etc/passwd).",
  "",
  "Usa `npm ci` antes.",
  "",
  "```ts",
  "const x = 1;",
  "```",
  "",
  "```",
  "uno",
  "dos",
  "```",
  "",
  "<img src=x onerror=alert(1)>",
].join("\n");

describe("AnswerMarkdown inside the host", () => {
  it("sends web links to the system's browser and keeps other schemes inert", () => {
    const host = fakeHostForTest();
    render(<AnswerMarkdown text={ANSWER} />);
    const before = window.location.href;
    for (const name of ["la página", "esto", "aquello"]) fireEvent.click(screen.getByText(name));
    expect(host.callsTo("desktop_open_external").map((c) => c.args)).toEqual([
      { url: "https://example.org/a" },
    ]);
    expect(window.location.href).toBe(before);
  });

  it("shows raw HTML as text, never as an element", () => {
    fakeHostForTest();
    const { container } = render(<AnswerMarkdown text={ANSWER} />);
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toContain("<img src=x onerror=alert(1)>");
  });

  it("makes blocks of fenced and multi-line code, with a copy through the host, and keeps short code inline", async () => {
    const host = fakeHostForTest();
    const { container } = render(<AnswerMarkdown text={ANSWER} />);
    expect(container.querySelectorAll("pre")).toHaveLength(2);
    expect(screen.getByText("npm ci").closest("pre")).toBeNull();
    const [first] = screen.getAllByRole("button", { name: "Copiar" });
    fireEvent.click(first);
    await screen.findByRole("button", { name: "Copiado" });
    expect(host.callsTo("desktop_write_clipboard").map((c) => c.args)).toEqual([
      { text: "const x = 1;" },
    ]);
  });
});

describe("AnswerMarkdown in a plain browser", () => {
  it("copies code through the browser's clipboard", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    render(<AnswerMarkdown text={"```\nuno\ndos\n```"} />);
    fireEvent.click(screen.getByRole("button", { name: "Copiar" }));
    await waitFor(() => expect(writeText).toHaveBeenCalledWith("uno\ndos"));
  });
});
