import { describe, expect, it } from "vitest";
import { markdownSections } from "./studioText";

describe("markdownSections", () => {
  it("cuts before each heading and keeps every line once, in order", () => {
    const text = "intro\n\n# Uno\ntexto\n## Dos\n\n- a\n###### Seis\n";
    const sections = markdownSections(text);
    expect(sections).toEqual(["intro\n", "# Uno\ntexto", "## Dos\n\n- a", "###### Seis\n"]);
    expect(sections.join("\n")).toBe(text);
  });

  it("does not cut at a hash inside a fenced block, whatever its fence", () => {
    const text = "# A\n```sh\n# comentario\n~~~\n# sigue\n```\n# B\n~~~~\n# x\n~~~~\n";
    expect(markdownSections(text)).toEqual([
      "# A\n```sh\n# comentario\n~~~\n# sigue\n```",
      "# B\n~~~~\n# x\n~~~~\n",
    ]);
  });

  it("leaves hashes that are no heading alone", () => {
    expect(markdownSections("#hashtag\n    # sangrado\ntexto")).toEqual([
      "#hashtag\n    # sangrado\ntexto",
    ]);
  });
});
