// The file managers' verbs in the real program: registered through the bridge as the settings'
// switch does, found where GNOME Files, Nemo, Dolphin and the programs list of a file read them,
// started as those start them (a second start that hands its file to the running program), and
// removed again.
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import { startProgram, type Program } from "./driver";
import { DRIVER, eventually, pageErrors, useScene } from "./scene";

const run = promisify(execFile);

let program: Program;

const scene = useScene(() => program);

interface Intent {
  path: string;
  name: string;
  action: string;
}

const invoke = (name: string) =>
  program.run(
    "main",
    `return await window.__VELMORA_BRIDGE__.invoke(${JSON.stringify(name)}, {});`,
  );

// What of ours each file manager finds, by the folder it reads.
function ours(data: string): Record<string, string[]> {
  const list = (folder: string, mine: (name: string) => boolean) =>
    existsSync(join(data, folder)) ? readdirSync(join(data, folder)).filter(mine).sort() : [];
  return {
    applications: list("applications", (name) => name.startsWith("velmora")),
    "nautilus/scripts": list("nautilus/scripts", (name) => name === "Velmora"),
    "nautilus/scripts/Velmora": list("nautilus/scripts/Velmora", () => true),
    "nemo/actions": list("nemo/actions", (name) => name.startsWith("velmora")),
    "kio/servicemenus": list("kio/servicemenus", (name) => name.startsWith("velmora")),
  };
}

describe("the file managers' verbs in the real program", () => {
  it("registers them where the file managers read them, hands a file over from them and removes them all", async () => {
    const env = scene.profile.environment();
    const data = env.XDG_DATA_HOME ?? "";
    program = await startProgram(DRIVER, env);
    await program.waitFor(
      "main",
      "return document.readyState === 'complete' && !!window.__VELMORA_EVENTS__;",
      "main's page with its bridge",
    );
    await program.run(
      "main",
      `window.__intents = [];
      window.__VELMORA_EVENTS__.subscribe((event, payload) => {
        if (event === "desktop:file-intent") window.__intents.push(payload);
      });
      return true;`,
    );

    expect(await invoke("desktop_is_context_menu_registered")).toBe(false);
    expect(await invoke("desktop_register_context_menu")).toBe(null);
    expect(await invoke("desktop_is_context_menu_registered")).toBe(true);
    expect(ours(data)).toEqual({
      applications: [
        "velmora-attach.desktop",
        "velmora-explain.desktop",
        "velmora-summarize.desktop",
      ],
      "nautilus/scripts": ["Velmora"],
      "nautilus/scripts/Velmora": ["Enviar a Velmora", "Explícame esto", "Resúmelo"],
      "nemo/actions": [
        "velmora-attach.nemo_action",
        "velmora-explain.nemo_action",
        "velmora-summarize.nemo_action",
      ],
      "kio/servicemenus": ["velmora.desktop"],
    });
    // Each starts the running program itself, by its whole path.
    const entry = readFileSync(join(data, "applications/velmora-summarize.desktop"), "utf8");
    expect(entry).toContain(`\nExec="${DRIVER}" --file %f --action summarize\n`);
    const serviceMenu = join(data, "kio/servicemenus/velmora.desktop");
    expect(readFileSync(serviceMenu, "utf8")).toContain(
      `\nExec="${DRIVER}" --file %f --action explain\n`,
    );
    expect(statSync(serviceMenu).mode & 0o111).not.toBe(0);
    expect(readFileSync(join(data, "nemo/actions/velmora-attach.nemo_action"), "utf8")).toContain(
      `\nExec='${DRIVER}' --file %F --action attach\n`,
    );

    const folder = join(env.HOME ?? "", "Documentos con espacio");
    mkdirSync(folder, { recursive: true });
    const informe = join(folder, "informe 'final'.txt");
    const notas = join(folder, "notas.txt");
    writeFileSync(informe, "Ventas del trimestre.");
    writeFileSync(notas, "Comprar pan.");
    // As the file managers built on GIO start a program the user picked for a file.
    await run("gio", ["launch", join(data, "applications/velmora-summarize.desktop"), informe], {
      env,
    });
    const received = () => program.run<Intent[]>("main", "return window.__intents;");
    await eventually(received, (intents) => intents.length === 1, "the entry's file in main");
    // As GNOME Files runs a script: the selected file's name, in the folder it shows.
    await run(join(data, "nautilus/scripts/Velmora/Enviar a Velmora"), ["notas.txt"], {
      env,
      cwd: folder,
    });
    const intents = await eventually(received, (all) => all.length === 2, "the script's file");
    expect(intents).toEqual([
      { path: informe, name: "informe 'final'.txt", action: "summarize" },
      { path: notas, name: "notas.txt", action: "attach" },
    ]);

    expect(await invoke("desktop_unregister_context_menu")).toBe(null);
    expect(await invoke("desktop_is_context_menu_registered")).toBe(false);
    expect(ours(data)).toEqual({
      applications: [],
      "nautilus/scripts": [],
      "nautilus/scripts/Velmora": [],
      "nemo/actions": [],
      "kio/servicemenus": [],
    });
    expect(await pageErrors(program)).toEqual([]);
  });
});
