// The files tab in the real program's WebKitGTK: a demo folder of the fake box downloaded as a ZIP
// twice lands in the profile's download folder under the folder's name, the second beside the
// first, with the box's own bytes, and nothing else arrives there.
import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { startProgram, type Program } from "./driver";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program | undefined;

const scene = useScene(() => program);

/** The bytes the box sends for a folder's download, asked for as Ana. */
async function boxZip(path: string): Promise<Buffer> {
  const token = scene.box.state.issueAccess("p-ana", null);
  const response = await fetch(
    `${scene.box.url}/api/v1/files/download?${new URLSearchParams({ path })}`,
    {
      headers: { Authorization: `Bearer ${token}` },
    },
  );
  expect(response.status).toBe(200);
  return Buffer.from(await response.arrayBuffer());
}

describe("the files tab", () => {
  it("downloads a demo folder as a ZIP twice into the download folder, the second named beside the first", async () => {
    program = await startProgram(DRIVER, scene.profile.environment());
    await signInAna(program);
    await program.run("main", `${HELPERS} byText("button", "Mis Archivos").click();`);
    await program.waitFor(
      "main",
      `${HELPERS} return !!document.querySelector('ul[aria-label="Archivos"]') && !!byText("button", "Documentos");`,
      "the cloud's fixed folders",
    );
    await program.run("main", `${HELPERS} byText("button", "Documentos").click();`);
    await program.waitFor(
      "main",
      `${HELPERS} return !!byText("button", "Plan de viaje.md");`,
      "the documents folder",
    );

    const expected = await boxZip("C:\\documents");
    const downloads = join(String(scene.profile.environment().HOME), "Downloads");
    const listed = () => readdir(downloads).catch(() => [] as string[]);
    // A name counts once its file holds the whole archive: the engine may create it first.
    const whole = (name: string) =>
      readFile(join(downloads, name)).then(
        (bytes) => bytes.equals(expected),
        () => false,
      );
    const zip = `${HELPERS} byText("button", "Descargar carpeta (ZIP)").click();`;
    await program.run("main", zip);
    await eventually(() => whole("documents.zip"), Boolean, "the first ZIP");
    await program.run("main", zip);
    await eventually(() => whole("documents (1).zip"), Boolean, "the second ZIP");

    expect((await listed()).sort()).toEqual(["documents (1).zip", "documents.zip"]);
    expect(await whole("documents.zip")).toBe(true);
    expect(scene.box.requests("GET", "files/download").map((r) => r.query.path)).toEqual([
      "C:\\documents",
      "C:\\documents",
      "C:\\documents",
    ]);
    expect(await pageErrors(program)).toEqual([]);
  });
});
