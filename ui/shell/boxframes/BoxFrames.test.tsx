// The frames that show box content, and that no other frame exists in ui/: a new one added
// elsewhere would skip both rules.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { BoxHtmlFrame, PdfFrame } from ".";

let made: Blob[];
let revoked: string[];
const original = { create: URL.createObjectURL, revoke: URL.revokeObjectURL };

beforeEach(() => {
  made = [];
  revoked = [];
  URL.createObjectURL = (blob: Blob) => {
    made.push(blob);
    return `blob:frames/${made.length}`;
  };
  URL.revokeObjectURL = (url: string) => void revoked.push(url);
});

afterEach(() => {
  cleanup();
  URL.createObjectURL = original.create;
  URL.revokeObjectURL = original.revoke;
});

const page = "<!doctype html><script>parent.postMessage('ran', '*')</script>";

describe("the PDF frame", () => {
  it.each([
    ["a blob the box called HTML", new Blob([page], { type: "text/html" })],
    ["an SVG with script", new Blob(["<svg><script>1</script></svg>"], { type: "image/svg+xml" })],
    ["bytes with no type", new TextEncoder().encode("%PDF-1.4").buffer],
  ])("frames %s as application/pdf from a blob address of its own", (_name, bytes) => {
    render(<PdfFrame title="doc.pdf" bytes={bytes} page={4} />);
    const frame = screen.getByTitle("doc.pdf");
    expect(frame.getAttribute("src")).toBe("blob:frames/1#page=4");
    expect(made.map((b) => b.type)).toEqual(["application/pdf"]);
    expect(made[0].size).toBe(bytes instanceof Blob ? bytes.size : bytes.byteLength);
  });

  it("releases its address when it goes, and opens at the start without a page", () => {
    const { unmount } = render(<PdfFrame title="doc.pdf" bytes={new Blob(["%PDF-1.4"])} />);
    expect(screen.getByTitle("doc.pdf").getAttribute("src")).toBe("blob:frames/1");
    unmount();
    expect(revoked).toEqual(["blob:frames/1"]);
  });
});

describe("the box's HTML frame", () => {
  it("grants the box's page nothing: no script, no origin of ours, no top navigation", () => {
    render(
      <BoxHtmlFrame title="carta.docx" src="http://127.0.0.1:9/api/v1/cloud/file/office-html" />,
    );
    expect(screen.getByTitle("carta.docx").getAttribute("sandbox")).toBe("");
  });
});

describe("frames in ui/", () => {
  // Vitest runs from the repository root.
  const ui = join(process.cwd(), "ui");
  const sources = (readdirSync(ui, { recursive: true }) as string[]).filter(
    (path) => /\.tsx?$/.test(path) && !/\.test\.tsx?$/.test(path),
  );

  it("are made only here", () => {
    const framing = sources.filter((path) =>
      /<iframe\b|createElement\(\s*["']iframe/.test(readFileSync(join(ui, path), "utf8")),
    );
    expect(framing).toEqual(["shell/boxframes/BoxFrames.tsx"]);
  });
});
