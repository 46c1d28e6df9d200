import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  desktopControls,
  STAGE_DEMO_FILES,
  userFileRecord,
} from "../../../tests/fakebox/routes/desktop";
import type { FakeBox } from "../../../tests/fakebox";
import { emit, listen, readStorage, removeStorage, writeStorage } from "../../platform";
import { getApiBase } from "../../shell/client";
import { fakeHostForTest } from "../../testing/fakeHost";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { showMainWindow, stageHide, stageShow } from "../bridge/commands";
import { createStageApi, type StageApi } from "./api";
import { createStageHost, STAGE_POS_KEY, type StageHostDeps } from "./host";
import { fileView, type StageKind, type StageView } from "./view";

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
};

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  removeStorage(STAGE_POS_KEY);
  await closeBox(box);
});

/** The page's host over the fake host, with main's presence and, if given, its box calls scripted. */
function pageHost(
  mainPresent = false,
  api: StageApi = createStageApi(),
  now = () => performance.now(),
) {
  const host = fakeHostForTest("main");
  const deps: StageHostDeps = {
    inHost: () => true,
    mainPresent: async () => mainPresent,
    api,
    apiRoot: getApiBase,
    now,
    send: (event, payload) => emit(event, payload),
    listen: (event, handler) => listen(event, ({ payload }) => handler(payload)),
    stageShow,
    stageHide,
    showMain: showMainWindow,
    readStorage,
    removeStorage,
  };
  const stage = createStageHost(deps);
  stage.start();
  /** The events and stage commands main sent, in order. */
  const sent = () =>
    host.calls
      .filter(
        (c) => c.window === "main" && (c.name === "shell.event.emit" || c.name === "stage_show"),
      )
      .map((c) =>
        c.name === "stage_show" ? ["stage_show", c.args] : [c.args.event, c.args.payload],
      );
  /** An event from another window's page. */
  const from = (window: string, event: string, payload: unknown) =>
    host.invoke(window, "shell.event.emit", { event, payload });
  return { host, stage, sent, from };
}

// ---- the router ---------------------------------------------------------------------------------

const view = (kind: StageKind, relPath = `cosa.${kind}`): StageView =>
  fileView({ rel_path: relPath, name: relPath, ext: "" }, kind as never, relPath, "tok", "A");

const withBack = (kind: StageKind): StageView => ({ ...view(kind), back: view("grid") });

// A phrase on a view is a command for the stage, a notice, a focus for the chat, or nothing.
type Outcome =
  | { command: Record<string, unknown>; flash: string | null }
  | { notice: string }
  | { focus: unknown };

describe("a spoken phrase while the stage shows something", () => {
  const phrases: [string, StageView, Record<string, unknown> | null, Outcome][] = [
    [
      "Oye velmora, pausa el video por favor",
      view("video"),
      null,
      { command: { cmd: "pause" }, flash: null },
    ],
    [
      "Oye velmora, pausa el video por favor",
      view("pdf"),
      null,
      { notice: "«Oye velmora, pausa el video por favor» no sirve con este archivo." },
    ],
    [
      "Ábrelo en velmora",
      view("image"),
      null,
      { command: { cmd: "open-main" }, flash: "Abriendo Velmora" },
    ],
    ["ciérralo", view("audio"), null, { command: { cmd: "close" }, flash: "Cerrado" }],
    [
      "Adelántalo treinta y cinco segundos",
      view("video"),
      null,
      { command: { cmd: "seek", seconds: 35 }, flash: null },
    ],
    [
      "adelántalo setenta segundos",
      view("audio"),
      null,
      { command: { cmd: "seek", seconds: 70 }, flash: null },
    ],
    [
      "regrésalo medio minuto",
      view("video"),
      null,
      { command: { cmd: "seek", seconds: -30 }, flash: null },
    ],
    ["adelanta", view("video"), null, { command: { cmd: "seek", seconds: 10 }, flash: null }],
    [
      "Ve a la página última",
      view("pdf"),
      null,
      { command: { cmd: "goto", page: -1 }, flash: null },
    ],
    ["página cero", view("pdf"), null, { focus: null }],
    ["la tercera", view("grid"), null, { command: { cmd: "pick", index: 3 }, flash: null }],
    ["ese no", withBack("image"), null, { command: { cmd: "back" }, flash: null }],
    ["ese no", view("image"), null, { notice: "«ese no» no sirve con este archivo." }],
    [
      "hazlo más pequeño",
      view("text"),
      null,
      { command: { cmd: "size", big: false }, flash: null },
    ],
    [
      "¿Qué dice esta página?",
      view("pdf", "docs/contrato.pdf"),
      { page: 3, pages: 9 },
      { focus: { rel_path: "docs/contrato.pdf", view: { page: 3 } } },
    ],
    [
      "¿Qué pasa en este momento del video?",
      view("video", "v/playa.mp4"),
      { rel_path: "v/playa.mp4", time: 61.26, playing: true },
      { focus: { rel_path: "v/playa.mp4", view: { time: 61.3 } } },
    ],
    [
      // The state of another file is not where the user is in this one.
      "¿Qué dice esta página?",
      view("pdf", "docs/contrato.pdf"),
      { rel_path: "docs/otro.pdf", page: 5 },
      { focus: { rel_path: "docs/contrato.pdf", view: null } },
    ],
    ["¿Qué dice esto?", view("audio"), null, { focus: null }],
    ["¿Qué hay aquí?", view("grid"), null, { focus: null }],
    [
      "oye velmora dime por favor que tiempo hace hoy en la ciudad",
      view("video"),
      null,
      { focus: null },
    ],
  ];
  it.each(
    phrases.map(([phrase, shown, state, outcome]) => {
      const label = shown.back ? `${shown.kind} with a grid behind` : shown.kind;
      return [phrase, label, shown, state, outcome] as const;
    }),
  )("%j on a %s view", async (phrase, _, shown, state, outcome) => {
    const { stage, sent, from } = pageHost();
    await stage.presentOnStage(shown, 0);
    if (state) await from("stage", "stage:state", state);
    const before = sent().length;
    const routed = await stage.routeStageUtterance(phrase, "Velmora");
    await flush();
    const after = sent().slice(before);
    if ("command" in outcome) {
      expect(routed).toEqual({ handled: true, command: outcome.command });
      expect(after).toEqual([
        ["stage:command", outcome.command],
        ["island:flash", outcome.flash],
      ]);
    } else if ("notice" in outcome) {
      expect(routed.handled).toBe(true);
      expect(after).toEqual([
        [
          "island:notify",
          expect.objectContaining({ title: "No aplica aquí", body: outcome.notice }),
        ],
      ]);
    } else {
      expect(routed).toEqual({ handled: false, focus: outcome.focus });
      expect(after).toEqual([]);
    }
  });

  it("answers nothing when the stage shows nothing", async () => {
    const { stage, sent } = pageHost();
    expect(await stage.routeStageUtterance("pausa", "")).toEqual({ handled: false, focus: null });
    expect(sent()).toEqual([]);
  });

  it("takes a series' focus from the photo the stage reported", async () => {
    const { stage, from } = pageHost();
    const fromStage = (event: string, payload: unknown) => from("stage", event, payload);
    const series: StageView = {
      ...view("series", "series:f/1.jpg"),
      items: [view("image", "f/1.jpg"), view("image", "f/2.jpg")],
    };
    await stage.presentOnStage(series, 0);
    const ask = () => stage.routeStageUtterance("¿Quién sale en la foto?", "");
    expect(await ask()).toEqual({ handled: false, focus: null });
    await fromStage("stage:state", { rel_path: "f/9.jpg", kind: "image", page: 8, pages: 9 });
    expect(await ask()).toEqual({ handled: false, focus: null });
    await fromStage("stage:state", { rel_path: "f/2.jpg", kind: "image", page: 1, pages: 2 });
    expect(await ask()).toEqual({ handled: false, focus: { rel_path: "f/2.jpg", view: null } });
  });
});

// ---- the host's flows -------------------------------------------------------------------------

const video = () => userFileRecord(box, STAGE_DEMO_FILES.video);
const photos = (n: number) =>
  Array.from({ length: n }, (_, i) => ({
    rel_path: `fotos/f-${i}.jpg`,
    name: `f-${i}.jpg`,
    ext: ".jpg",
    view: { kind: "image" },
  }));

describe("showing a cloud file on the stage", () => {
  it("presents it in order: the view, the island's line, then the window", async () => {
    const { stage, sent } = pageHost();
    expect(await stage.showOnStage(video())).toBe(true);
    const [show, showing, window] = sent();
    expect(show[0]).toBe("stage:show");
    const shown = show[1] as StageView;
    expect(shown).toMatchObject({ kind: "video", file: { rel_path: STAGE_DEMO_FILES.video } });
    expect(shown.mediaSrc).toContain(`/api/v1/media/stream?rel_path=videos%2Fvideo-playa.webm&t=`);
    expect(showing).toEqual([
      "island:showing",
      { name: "video-playa.webm", kind: "video", thumb: shown.posterSrc },
    ]);
    expect(window).toEqual(["stage_show", { width: 560, height: 360, x: null, y: null }]);
    expect(box.requests("GET", "cloud/file/view-token")).toHaveLength(1);
  });

  it("asks nothing while main is in front, unless forced", async () => {
    const { stage, sent } = pageHost(true);
    expect(await stage.showOnStage(video())).toBe(false);
    expect(sent()).toEqual([]);
    expect(box.requests("GET", "cloud/file/view-token")).toEqual([]);
    expect(await stage.showOnStage(video(), { force: true })).toBe(true);
  });

  it.each([
    ["a zip", { rel_path: "a.zip", name: "a.zip", view: { kind: "zip" } }],
    ["a download-only file", { ...photos(1)[0], download_url: "/user-files/x" }],
  ])("does not ask for %s", async (_, file) => {
    const { stage } = pageHost();
    expect(await stage.showOnStage(file)).toBe(false);
    expect(box.requests("GET", "cloud/file/view-token")).toEqual([]);
  });

  it.each([
    ["a refused token", { status: 403, body: { detail: "no" } }, "sin permiso de vista: error 403"],
    [
      "an answer without a token",
      { body: { rel_path: "x" } },
      "sin permiso de vista: la respuesta no trae token",
    ],
  ])("on %s gives false, a failed sample and the island's notice", async (_, step, reason) => {
    const { stage, sent } = pageHost();
    box.script("GET", "cloud/file/view-token", step);
    expect(await stage.showOnStage(video())).toBe(false);
    await flush();
    await expect
      .poll(() => desktopControls(box).stageEvents)
      .toEqual([{ kind: "video", outcome: "failed", ms: expect.any(Number), reason }]);
    expect(sent()).toEqual([
      [
        "island:notify",
        expect.objectContaining({
          title: "No pude mostrarlo",
          body: "video-playa.webm — ábrelo en Velmora",
        }),
      ],
    ]);
  });

  it("cuts the token failure's text to 80 characters", async () => {
    const samples: unknown[] = [];
    const api: StageApi = {
      viewToken: () => Promise.reject(new Error("x".repeat(200))),
      viewTokens: () => Promise.reject(new Error("sin uso")),
      stageEvent: async (metric) => void samples.push(metric),
    };
    const { stage } = pageHost(false, api, () => 0);
    expect(await stage.showOnStage(video())).toBe(false);
    expect(samples).toEqual([
      {
        kind: "video",
        outcome: "failed",
        ms: 0,
        reason: `sin permiso de vista: ${"x".repeat(80)}`,
      },
    ]);
  });

  it.each([
    ["two integers", JSON.stringify({ x: 40, y: -20 }), { x: 40, y: -20 }, true],
    ["fractions", JSON.stringify({ x: 1.5, y: 3 }), { x: null, y: null }, false],
    ["texts", JSON.stringify({ x: "1", y: "2" }), { x: null, y: null }, false],
    ["broken JSON", "{x:", { x: null, y: null }, false],
  ])(
    "opens at a stored position of %s, dropping one it cannot use",
    async (_, stored, at, kept) => {
      writeStorage(STAGE_POS_KEY, stored);
      const { stage, host } = pageHost();
      expect(await stage.showOnStage(video())).toBe(true);
      expect(host.callsTo("stage_show")[0].args).toMatchObject(at);
      expect(readStorage(STAGE_POS_KEY)).toBe(kept ? stored : null);
    },
  );

  it("gives false with the notice when the stage window does not show", async () => {
    const { host, stage, sent } = pageHost();
    host.fail("stage_show", "sin ventana stage");
    expect(await stage.showOnStage(video())).toBe(false);
    await flush();
    expect(sent().at(-1)).toEqual([
      "island:notify",
      expect.objectContaining({ title: "No pude mostrarlo" }),
    ]);
  });
});

describe("showing a set of files", () => {
  it("asks tokens for the first 30 of 40 in one request and shows them as a grid", async () => {
    const { stage, host } = pageHost();
    const files = photos(40);
    for (const f of files)
      box.state.userFiles.set(f.rel_path, { name: f.name, content: "", versions: [] });
    expect(await stage.showCandidatesOnStage(files, "grid")).toBe(true);
    const asked = box.requests("POST", "cloud/file/view-tokens");
    expect(asked).toHaveLength(1);
    expect((asked[0].body as { rel_paths: string[] }).rel_paths).toEqual(
      files.slice(0, 30).map((f) => f.rel_path),
    );
    expect(host.callsTo("stage_show")[0].args).toMatchObject({ width: 780, height: 900 });
    expect(stage.current()?.items).toHaveLength(30);
  });

  it.each([
    [
      "one eligible file",
      () => [...photos(1), { rel_path: "a.zip", view: { kind: "zip" } }],
      false,
    ],
    ["two files of which the box withholds one", () => photos(2), true],
  ])("gives false with %s", async (_, files, asks) => {
    const { stage, sent } = pageHost();
    for (const f of photos(2))
      box.state.userFiles.set(f.rel_path, { name: f.name, content: "", versions: [] });
    desktopControls(box).withheldTokens.add(photos(2)[1].rel_path);
    expect(await stage.showCandidatesOnStage(files(), "series")).toBe(false);
    expect(box.requests("POST", "cloud/file/view-tokens")).toHaveLength(asks ? 1 : 0);
    expect(sent()).toEqual([]);
  });

  it("gives false with no notice when the box refuses the tokens", async () => {
    const { stage, sent } = pageHost();
    box.script("POST", "cloud/file/view-tokens", { status: 500, body: { detail: "caída" } });
    expect(await stage.showCandidatesOnStage(photos(3), "grid")).toBe(false);
    await flush();
    expect(sent()).toEqual([]);
  });
});

describe("what the stage's page reports", () => {
  async function shownVideo() {
    const scene = pageHost();
    expect(await scene.stage.showOnStage(video())).toBe(true);
    const shown = scene.stage.current() as StageView;
    return { ...scene, shown };
  }
  const fromStage = (host: ReturnType<typeof fakeHostForTest>, event: string, payload: unknown) =>
    host.invoke("stage", "shell.event.emit", { event, payload });

  it("sends the view again to a stage that loaded late", async () => {
    const { host, sent, shown } = await shownVideo();
    await fromStage(host, "stage:ready", true);
    await flush();
    expect(sent().at(-1)).toEqual(["stage:show", shown]);
  });

  it("posts one timing sample per view, and a failure also tells the island", async () => {
    const { host, sent } = await shownVideo();
    await fromStage(host, "stage:shown", { rel_path: STAGE_DEMO_FILES.video });
    await fromStage(host, "stage:shown", { rel_path: STAGE_DEMO_FILES.video });
    await fromStage(host, "stage:failed", { rel_path: "otro.pdf", reason: "" });
    await flush();
    await expect.poll(() => desktopControls(box).stageEvents).toHaveLength(1);
    expect(desktopControls(box).stageEvents[0]).toMatchObject({
      kind: "video",
      outcome: "shown",
      reason: "",
    });
    expect(sent().at(-1)).toEqual([
      "island:notify",
      expect.objectContaining({ title: "No pude mostrarlo", body: "Ábrelo en Velmora" }),
    ]);
  });

  it("follows the stage's own current view and forgets all on close", async () => {
    const { host, sent, stage } = await shownVideo();
    const picked = { ...view("image", "fotos/x.jpg"), back: view("grid") };
    await fromStage(host, "stage:current", picked);
    await flush();
    expect(stage.current()?.file.rel_path).toBe("fotos/x.jpg");
    expect(sent().at(-1)).toEqual(["island:showing", expect.objectContaining({ kind: "image" })]);
    await fromStage(host, "stage:current", { kind: "image" });
    expect(stage.current()?.file.rel_path).toBe("fotos/x.jpg");
    await fromStage(host, "stage:closed", null);
    await flush();
    expect(stage.current()).toBeNull();
    expect(sent().at(-1)).toEqual(["island:showing", null]);
    const before = sent().length;
    await host.invoke("island", "shell.event.emit", { event: "island:hello", payload: true });
    await flush();
    expect(sent()).toHaveLength(before);
  });

  it("tells a new island what is shown", async () => {
    const { host, sent } = await shownVideo();
    await host.invoke("island", "shell.event.emit", { event: "island:hello", payload: true });
    await flush();
    expect(sent().at(-1)).toEqual(["island:showing", expect.objectContaining({ kind: "video" })]);
  });

  it("hides itself, brings main forward and opens its landing on the stage's ask", async () => {
    const { host } = await shownVideo();
    await fromStage(host, "stage:open-main", null);
    await flush();
    const order = host.calls
      .filter((c) => c.window === "main")
      .map((c) => (c.name === "shell.event.emit" ? c.args.event : c.name))
      .filter((name) => ["stage_hide", "desktop_show_main", "island:open"].includes(String(name)));
    expect(order).toEqual(["stage_hide", "desktop_show_main", "island:open"]);
  });
});
