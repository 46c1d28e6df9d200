import { afterEach, describe, expect, it } from "vitest";
import { setMeshBase } from "../../shell/client";
import type { ChatFileRef } from "../types";
import {
  cardButtons,
  csvTable,
  fileAddress,
  fileCardSize,
  previewBlobType,
  prettyJson,
} from "./fileCardRules";

const file = (ext: string, extra: Partial<ChatFileRef> = {}): ChatFileRef => ({
  name: `archivo${ext}`,
  ext,
  size: 10,
  rel_path: `docs/archivo${ext}`,
  ...extra,
});

afterEach(() => setMeshBase(""));

describe("fileCardSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
    [5 * 1048576 + 104858, "5.1 MB"],
  ])("%d bytes read %s", (size, text) => {
    expect(fileCardSize(size)).toBe(text);
  });

  it.each([["12"], [null], [undefined], [Number.NaN]])("shows no size for %j", (size) => {
    expect(fileCardSize(size)).toBe("");
  });
});

describe("cardButtons by extension and download address", () => {
  it.each<[string, boolean, boolean, { studio: boolean; preview: boolean }]>([
    [".md", false, true, { studio: true, preview: false }],
    [".MD", false, true, { studio: true, preview: false }],
    [".md", true, true, { studio: false, preview: true }],
    [".md", false, false, { studio: false, preview: true }],
    [".html", false, true, { studio: true, preview: false }],
    [".txt", true, true, { studio: false, preview: true }],
    [".docx", false, true, { studio: false, preview: false }],
    [".docx", true, true, { studio: false, preview: false }],
    [".csv", false, true, { studio: false, preview: true }],
    [".pdf", true, true, { studio: false, preview: true }],
    [".jpeg", false, true, { studio: false, preview: true }],
    [".zip", false, true, { studio: false, preview: false }],
  ])("%s (download address %s, studio action %s)", (ext, hasUrl, canOpen, buttons) => {
    const ref = file(ext, hasUrl ? { download_url: "/files/x" } : {});
    expect(cardButtons(ref, canOpen)).toEqual(buttons);
  });
});

describe("fileAddress", () => {
  it("puts the API root before the download address, else asks the cloud by path", () => {
    setMeshBase("http://127.0.0.1:9");
    expect(fileAddress(file(".pdf", { download_url: "/user-files/dl/7" }))).toBe(
      "http://127.0.0.1:9/api/v1/user-files/dl/7",
    );
    expect(fileAddress(file(".pdf", { download_url: "user-files/dl/8" }))).toBe(
      "http://127.0.0.1:9/api/v1/user-files/dl/8",
    );
    expect(fileAddress(file(".pdf", { rel_path: "a b/c&d.pdf" }))).toBe(
      "http://127.0.0.1:9/api/v1/user-files/download?path=a+b%2Fc%26d.pdf",
    );
  });
});

describe("previews", () => {
  it.each([
    [".png", "image/png"],
    [".JPG", "image/jpeg"],
    [".webp", "image/webp"],
    [".gif", "image/gif"],
    [".pdf", "application/pdf"],
    [".html", "text/plain"],
  ])("types the bytes of %s as %s", (ext, type) => {
    expect(previewBlobType({ ext })).toBe(type);
  });

  it("shows the header and 50 rows of a 60-line CSV, cells trimmed and unquoted", () => {
    const lines = Array.from({ length: 60 }, (_, i) => `${i}, "fila ${i}" ,x`);
    const { header, rows } = csvTable(`\n"id",nombre, otro\n${lines.join("\n")}\n`);
    expect(header).toEqual(["id", "nombre", "otro"]);
    expect(rows).toHaveLength(50);
    expect(rows[0]).toEqual(["0", "fila 0", "x"]);
    expect(rows[49][0]).toBe("49");
  });

  it("indents JSON by two spaces and leaves text that does not parse as it is", () => {
    expect(prettyJson('{"a":[1]}')).toBe('{\n  "a": [\n    1\n  ]\n}');
    expect(prettyJson("{roto")).toBe("{roto");
  });
});
