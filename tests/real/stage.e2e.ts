// The stage in the real program: with main away, a spoken question whose answer attaches the demo
// video brings the stage window up through the host's own stage_show, and the next spoken phrase
// drives the stage instead of reaching the assistant. Then the demo photos show fitted in the
// stage's page, the window's moves and resizes reach that page, and Escape there hides it. Where
// GStreamer's gst-launch-1.0 can make the demo's beach video, the web view plays, pauses and seeks it.
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { DEMO_VIDEO_SECONDS, demoVideo } from "../fakebox/demoVideo";
import { STAGE_DEMO_FILES, desktopControls, setDemoVideo } from "../fakebox/routes/desktop";
import { storedBytes } from "../fakebox/userFiles";
import { voiceControls } from "../fakebox/routes/voice";
import { startProgram, type Program } from "./driver";
import { sayOneTurn, withVoiceWatch, xdotool } from "./microphone";
import { signInAna } from "./page";
import { DRIVER, HELPERS, eventually, pageErrors, useScene } from "./scene";

let program: Program;
// Whether the spoken turns the steps below build on went through.
let recording = false;
// Whether the demo video is a real one (else its stub bytes, which no web view plays).
let playable = false;

const scene = useScene(() => program);

beforeAll(async () => {
  const video = await demoVideo(fileURLToPath(new URL("../../build/fakebox/", import.meta.url)));
  if ("bytes" in video) {
    setDemoVideo(scene.box, video.bytes);
    playable = true;
  } else console.log(`no demo video to play (${video.why}): its playing is not checked`);
}, 120_000);

/** Runs in the stage's page with its video element as `v`. */
const video = (body: string) => `const v = document.querySelector("video"); ${body}`;

const said = (text: string) =>
  voiceControls(scene.box).engineReplies.recording.push({
    status: 200,
    body: { text, language: "es" },
  });

/** What a window's page heard of one event, oldest first. */
const heard = (label: "stage" | "island" | "main", event: string) =>
  program.run<unknown[]>(
    label,
    `return window.__realStageEvents.filter((e) => e.event === ${JSON.stringify(event)}).map((e) => e.payload);`,
  );

describe("the stage in the real program", () => {
  it("shows the answer's video on the stage with main away, and spoken «pausa el video» and «adelántalo treinta segundos» go to the stage, not to the assistant", async () => {
    program = await startProgram(DRIVER, withVoiceWatch(scene.profile.environment()));
    await signInAna(program);
    await program.run("main", `${HELPERS} byText("button", "Asistente IA").click();`);
    await program.waitFor(
      "main",
      `return !!document.querySelector('textarea[aria-label="Mensaje"]');`,
      "the chat",
    );
    for (const label of ["stage", "island", "main"] as const) {
      await program.run(
        label,
        `window.__realStageEvents = [];
        window.__VELMORA_EVENTS__.subscribe((event, payload) => window.__realStageEvents.push({ event, payload }));
        return true;`,
      );
    }
    const mainWindow = xdotool("search", "--onlyvisible", "--name", "^Velmora$").split("\n")[0];
    xdotool("windowunmap", "--sync", mainWindow);
    await eventually(
      () => program.run<string>("main", "return document.visibilityState;"),
      (state) => state === "hidden",
      "main hidden",
    );

    said("muéstrame el video de la playa");
    await sayOneTurn(program, scene.box);
    const [shown] = (await eventually(
      () => heard("stage", "stage:show"),
      (views) => views.length > 0,
      "the view at the stage's page",
    )) as { kind: string; file: { rel_path: string }; mediaSrc: string }[];
    expect(shown).toMatchObject({ kind: "video", file: { rel_path: STAGE_DEMO_FILES.video } });
    expect(shown.mediaSrc).toContain("/media/stream?rel_path=videos%2Fvideo-playa.webm&t=");
    await eventually(
      () => heard("island", "island:showing"),
      (lines) =>
        lines.some((line) => (line as { name?: string } | null)?.name === "video-playa.webm"),
      "the video's name at the island's page",
    );
    if (playable) {
      // Played as soon as it can be, the voice being quiet again once the turn is over.
      await program.waitFor(
        "stage",
        video(
          `return !!v && !v.error && Math.round(v.duration) === ${DEMO_VIDEO_SECONDS} && !v.paused && v.currentTime > 0;`,
        ),
        "the beach video playing in the stage's web view",
      );
    }
    // Main is unmapped: the one window titled Velmora on the display now is the stage.
    const stageWindow = await eventually(
      async () => {
        try {
          return xdotool("search", "--onlyvisible", "--name", "^Velmora$").split("\n")[0] ?? "";
        } catch {
          // xdotool fails when no window matches yet.
          return "";
        }
      },
      (found) => found !== "" && found !== mainWindow,
      "the stage window on the display",
    );
    expect(stageWindow).not.toBe(mainWindow);
    expect(scene.box.requests("GET", "cloud/file/view-token").map((r) => r.query.rel_path)).toEqual(
      [STAGE_DEMO_FILES.video],
    );
    await program.waitFor(
      "main",
      `const s = window.__velmoraBar; return s[s.length - 1] === "gone";`,
      "the first turn over",
    );

    const chats = scene.box.requests("POST", "chat/stream").length;
    said("pausa el video");
    await sayOneTurn(program, scene.box);
    await eventually(
      () => heard("stage", "stage:command"),
      (commands) => commands.length > 0,
      "the command at the stage's page",
    );
    expect(await heard("stage", "stage:command")).toEqual([{ cmd: "pause" }]);
    await program.waitFor(
      "main",
      `const s = window.__velmoraBar; return s[s.length - 1] === "gone";`,
      "the second turn over",
    );
    expect(scene.box.requests("POST", "chat/stream")).toHaveLength(chats);
    if (playable) {
      await program.waitFor("stage", video("return !!v && v.paused;"), "the video paused");
      const before = await program.run<number>("stage", video("return v.currentTime;"));
      said("adelántalo treinta segundos");
      await sayOneTurn(program, scene.box);
      await program.waitFor(
        "stage",
        video(`return v.currentTime >= ${Math.min(before + 30, DEMO_VIDEO_SECONDS) - 0.1};`),
        "the video thirty seconds on",
      );
      await program.waitFor(
        "main",
        `const s = window.__velmoraBar; return s[s.length - 1] === "gone";`,
        "the third turn over",
      );
      expect(scene.box.requests("POST", "chat/stream")).toHaveLength(chats);
    }
    xdotool("windowmap", "--sync", mainWindow);
    expect(await pageErrors(program)).toEqual([]);
    recording = true;
  });

  it("shows the demo photos fitted, hears its window's moves and resizes, and hides on Escape", async () => {
    if (!recording) return;
    const mainWindow = xdotool("search", "--onlyvisible", "--name", "^Velmora$").split("\n")[0];
    xdotool("windowunmap", "--sync", mainWindow);
    await eventually(
      () => program.run<string>("main", "return document.visibilityState;"),
      (state) => state === "hidden",
      "main hidden",
    );
    said("muéstrame las fotos");
    await sayOneTurn(program, scene.box);
    const photo = await eventually(
      () =>
        program.run<{ natural: number; shown: number; room: number } | null>(
          "stage",
          `const img = document.querySelector(".stage-slides img");
          if (!img || !img.complete || !img.naturalWidth) return null;
          return { natural: img.naturalWidth, shown: img.getBoundingClientRect().width, room: window.innerWidth };`,
        ),
      (found) => found !== null,
      "the first photo in the stage's page",
    );
    expect(photo?.natural).toBe(1200);
    expect(photo?.shown).toBeLessThanOrEqual(photo?.room ?? 0);
    await eventually(
      async () => scene.box.requests("POST", "desktop/stage-event").map((r) => r.body),
      (bodies) => bodies.some((b) => (b as { outcome?: string }).outcome === "shown"),
      "the stage's shown sample at the box",
    );
    await program.waitFor(
      "main",
      `const s = window.__velmoraBar; return s[s.length - 1] === "gone";`,
      "the photos' turn over",
    );

    const stageWindow = xdotool("search", "--onlyvisible", "--name", "^Velmora$").split("\n")[0];
    const resizes = (await heard("stage", "shell:window-resized")).length;
    xdotool("windowmove", "--sync", stageWindow, "200", "150");
    await eventually(
      () => heard("stage", "shell:window-moved"),
      (moves) => moves.some((m) => JSON.stringify(m) === '{"x":200,"y":150}'),
      "the move at the stage's page",
    );
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await heard("stage", "shell:window-resized")).toHaveLength(resizes);
    xdotool("windowsize", "--sync", stageWindow, "700", "600");
    await eventually(
      () => heard("stage", "shell:window-resized"),
      (sizes) => sizes.some((s) => JSON.stringify(s) === '{"width":700,"height":600}'),
      "the resize at the stage's page",
    );
    expect(await heard("main", "shell:window-moved")).toEqual([]);

    await program.run(
      "stage",
      `window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })); return true;`,
    );
    await eventually(
      () => heard("main", "stage:closed"),
      (closed) => closed.length > 0,
      "stage:closed at main's page",
    );
    await eventually(
      () => program.run<string>("stage", "return document.visibilityState;"),
      (state) => state === "hidden",
      "the stage hidden",
    );
    xdotool("windowmap", "--sync", mainWindow);
    expect(await pageErrors(program)).toEqual([]);
  });
  it("shows the stage a page the box serves as HTML under a .pdf name without running its script", async () => {
    // What strangers drop in the cloud: the box cannot render it page by page, so the stage falls
    // back on the full viewer, and the box answers the bytes as the page they are. Its script
    // would tell the stage's page, then move the stage window to another window's page.
    const trap = "documentos/trampa.pdf";
    const script = `parent.postMessage("ran", "*");
      setTimeout(() => { top.location = "velmora://localhost/index.html?x#island"; }, 0);`;
    scene.box.state.userFiles.set(
      trap,
      storedBytes(
        "trampa.pdf",
        new TextEncoder().encode(`<!doctype html><script>${script}</script>`),
      ),
    );
    desktopControls(scene.box).servedTypes.set(trap, "text/html");
    const token = `tk-trampa-${Date.now()}`;
    desktopControls(scene.box).viewTokens.set(token, trap);
    const q = `rel_path=${encodeURIComponent(trap)}&t=${token}`;
    const api = `${scene.box.url}/api/v1`;
    const view = {
      file: { rel_path: trap, name: "trampa.pdf", ext: ".pdf" },
      kind: "pdf",
      apiBase: api,
      token,
      src: `${api}/cloud/file/preview?${q}`,
      pdfInfoSrc: `${api}/cloud/file/pdf-info?${q}`,
      pdfPageTpl: `${api}/cloud/file/pdf-page?${q}&page={page}&dpi=144`,
    };
    if (!program) program = await startProgram(DRIVER, scene.profile.environment());
    await program.waitFor(
      "stage",
      `return !!document.querySelector(".stage-page-root");`,
      "the stage's page waiting for a view",
    );
    const address = await program.run<string>("stage", "return location.href;");
    await program.run(
      "stage",
      `const seen = { messages: [] };
      window.__realTrap = seen;
      window.addEventListener("message", (event) => seen.messages.push(String(event.data)));
      return true;`,
    );
    await program.run(
      "main",
      `window.__VELMORA_BRIDGE__.invoke("shell.event.emit_to", { target: "stage", event: "stage:show", payload: ${JSON.stringify(view)} });
      return true;`,
    );
    // Either the frame's script speaks, or the web view took the bytes for a PDF: its document
    // in the frame is then the engine's own, holding the PDF viewer's frame.
    const verdict = `const seen = window.__realTrap;
      const doc = document.querySelector(".stage-body iframe")?.contentDocument;
      const viewer = !!doc?.querySelector('iframe[src^="webkit-pdfjs-viewer:"]');
      return seen && (seen.messages.length > 0 || viewer) ? { messages: seen.messages, viewer } : null;`;
    await program.waitFor(
      "stage",
      `return (() => { ${verdict} })() !== null;`,
      "the frame's verdict",
    );
    expect(await program.run("stage", verdict)).toEqual({ messages: [], viewer: true });
    expect(await program.run<string>("stage", "return location.href;")).toBe(address);
    expect(
      await program.run<string>(
        "stage",
        `return document.querySelector(".stage-body iframe").getAttribute("src");`,
      ),
    ).toMatch(/^blob:velmora:\/\/localhost\/.*#page=1$/);
    expect(await pageErrors(program)).toEqual([]);
  });
});
