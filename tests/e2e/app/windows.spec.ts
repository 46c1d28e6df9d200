import type { Page } from "@playwright/test";
import { APP_PAGE, expect, test } from "../fixtures";

/** Calls through the page's own bridge and gives the reply or the rejection text. */
function call(page: Page, name: string, args?: unknown) {
  return page.evaluate(
    ([n, a]) =>
      (window.__VELMORA_BRIDGE__?.invoke(n, a) ?? Promise.reject("sin puente")).then(
        (value) => ({ value }),
        (error: unknown) => ({ error }),
      ),
    [name, args] as const,
  );
}

/** Starts recording, in the page, every host event its window receives. */
async function recordEvents(page: Page) {
  await page.evaluate(() => {
    const seen: Array<[string, unknown]> = [];
    (window as unknown as { seen: typeof seen }).seen = seen;
    window.__VELMORA_EVENTS__?.subscribe((event, payload) => seen.push([event, payload]));
  });
  return () => page.evaluate(() => (window as unknown as { seen: unknown[] }).seen);
}

test("the three window pages load under the fake host and speak to each other", async ({
  host,
}) => {
  const main = await host.openWindow("main", "/index.html");
  const island = await host.openWindow("island", "/index.html#island");
  const stage = await host.openWindow("stage", "/index.html#stage");

  for (const [page, label] of [
    [main, "main"],
    [island, "island"],
    [stage, "stage"],
  ] as const) {
    await expect(page.locator("#root")).toBeAttached();
    expect(await page.evaluate(() => window.__VELMORA_BRIDGE__?.label)).toBe(label);
  }

  const seenByMain = await recordEvents(main);
  const seenByIsland = await recordEvents(island);
  const seenByStage = await recordEvents(stage);

  expect(
    await call(main, "shell.event.emit_to", {
      target: "island",
      event: "island:state",
      payload: { v: 1 },
    }),
  ).toEqual({ value: null });
  expect(await call(stage, "shell.event.emit", { event: "stage:ready", payload: null })).toEqual({
    value: null,
  });
  host.emitTo("island", "island:hot", true);
  await host.delivered();

  expect(await seenByMain()).toEqual([["stage:ready", null]]);
  expect(await seenByIsland()).toEqual([
    ["island:state", { v: 1 }],
    ["stage:ready", null],
    ["island:hot", true],
  ]);
  expect(await seenByStage()).toEqual([["stage:ready", null]]);
});

test("each window may call only what its grant allows, with the shell's texts", async ({
  host,
}) => {
  const main = await host.openWindow("main", "/index.html");
  const island = await host.openWindow("island", "/index.html#island");
  const stage = await host.openWindow("stage", "/index.html#stage");

  const cases: Array<[Page, string, unknown, unknown]> = [
    [island, "desktop_show_main", {}, { value: null }],
    [
      island,
      "desktop_read_clipboard",
      {},
      { error: "Command desktop_read_clipboard not allowed by ACL" },
    ],
    [stage, "desktop_write_clipboard", { text: "hola" }, { value: null }],
    [
      stage,
      "shell.window.set_ignore_cursor_events",
      { ignore: true },
      { error: "Command shell.window.set_ignore_cursor_events not allowed by ACL" },
    ],
    [main, "desktop_no_existe", {}, { error: "Command desktop_no_existe not allowed by ACL" }],
    [
      main,
      "desktop_open_url",
      {},
      {
        error:
          "invalid args `url` for command `desktop_open_url`: command desktop_open_url missing required key url",
      },
    ],
    [main, "stage_show", { width: 400, height: 300 }, { value: null }],
    [
      main,
      "desktop_set_autostart",
      { enable: "true" },
      {
        error: expect.stringMatching(
          /^invalid args `enable` for command `desktop_set_autostart`: /,
        ),
      },
    ],
    [
      main,
      "desktop_set_tray_icon",
      { rgba: [0, 256], width: 1, height: 1 },
      {
        error: expect.stringMatching(/^invalid args `rgba` for command `desktop_set_tray_icon`: /),
      },
    ],
    [
      main,
      "desktop_set_tray_icon",
      { rgba: [], width: 3.5, height: 1 },
      { error: expect.stringMatching(/^invalid args `width` /) },
    ],
  ];
  for (const [page, name, args, outcome] of cases) {
    expect(await call(page, name, args), name).toEqual(outcome);
  }
  expect(host.callsTo("desktop_write_clipboard")).toEqual([
    { window: "stage", name: "desktop_write_clipboard", args: { text: "hola" } },
  ]);
  expect(host.clipboard).toBe("hola");
});

test("scripted answers, host events and file drops reach the page", async ({ host }) => {
  host
    .reply("desktop_get_autostart", true)
    .fail("desktop_open_external", "solo se permiten URLs http(s)");
  const main = await host.openWindow("main", "/index.html");
  const seen = await recordEvents(main);

  expect(await call(main, "desktop_get_autostart")).toEqual({ value: true });
  expect(await call(main, "desktop_open_external", { url: "file:///etc/passwd" })).toEqual({
    error: "solo se permiten URLs http(s)",
  });

  host.emit("desktop:read-aloud", "hola");
  host.drag("main", "enter", ["/home/ana/a.txt"]);
  host.drag("main", "drop", ["/home/ana/a.txt"], { x: 40, y: 50 });
  await host.delivered();
  expect(await seen()).toEqual([
    ["desktop:read-aloud", "hola"],
    ["shell:drag-enter", { paths: ["/home/ana/a.txt"], position: { x: 10, y: 10 } }],
    ["shell:drag-drop", { paths: ["/home/ana/a.txt"], position: { x: 40, y: 50 } }],
  ]);
});

test("a window's page reloaded at another window's fragment still draws its own window", async ({
  host,
}) => {
  // The island's page starts by letting clicks through its window; the stage's page says it is
  // ready. Each is a sign of which page a window drew.
  const islandStarts = () =>
    host.callsTo("shell.window.set_ignore_cursor_events").map((c) => c.window);
  const stageStarts = () =>
    host
      .callsTo("shell.event.emit")
      .filter((c) => c.args.event === "stage:ready")
      .map((c) => c.window);
  const island = await host.openWindow("island", `${APP_PAGE}#island`);
  const stage = await host.openWindow("stage", `${APP_PAGE}#stage`);
  await expect.poll(islandStarts).toEqual(["island"]);
  await expect.poll(stageStarts).toEqual(["stage"]);

  // As a script that reached the address would leave them: each at the other's fragment.
  await stage.goto(`${APP_PAGE}?x#island`);
  await expect.poll(stageStarts).toEqual(["stage", "stage"]);
  await island.goto(`${APP_PAGE}?x#stage`);
  await expect.poll(islandStarts).toEqual(["island", "island"]);
  expect(stageStarts()).toEqual(["stage", "stage"]);
  await expect(island.locator(".stage-page-root")).toHaveCount(0);
});
