import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emit, emitTo, NO_HOST_TEXT } from "../../platform";
import { createFakeHost, installFakeHost } from "../../../tests/fake-host";
import * as desktop from "../index";

const open = vi.fn();
beforeEach(() => {
  open.mockReset();
  vi.stubGlobal("open", open);
});
afterEach(() => vi.unstubAllGlobals());

type Outcome = { resolves: unknown } | { rejects: unknown };

// Every wrapper in a plain browser: a fixed value, no call at all, or the call's own failure.
const outside: Array<[string, () => Promise<unknown>, Outcome]> = [
  [
    "setDesktopPolicy",
    () => desktop.setDesktopPolicy(["open_url"], false, []),
    { resolves: undefined },
  ],
  ["nativeOpenUrl", () => desktop.nativeOpenUrl("https://a.example"), { rejects: NO_HOST_TEXT }],
  ["nativeOpenApp", () => desktop.nativeOpenApp("Notas"), { rejects: NO_HOST_TEXT }],
  ["captureScreen", () => desktop.captureScreen(), { rejects: NO_HOST_TEXT }],
  [
    "nativeOpenExternal",
    () => desktop.nativeOpenExternal("https://a.example"),
    { rejects: NO_HOST_TEXT },
  ],
  ["setAutostart", () => desktop.setAutostart(true), { resolves: undefined }],
  ["getAutostart", () => desktop.getAutostart(), { resolves: false }],
  ["setTitlebarTheme", () => desktop.setTitlebarTheme(true), { resolves: undefined }],
  ["readClipboardText", () => desktop.readClipboardText(), { resolves: "" }],
  ["writeClipboardText", () => desktop.writeClipboardText("x"), { resolves: undefined }],
  ["takePendingFile", () => desktop.takePendingFile(), { resolves: null }],
  ["readLocalTextFile", () => desktop.readLocalTextFile("/a.txt"), { rejects: NO_HOST_TEXT }],
  ["readLocalFileBase64", () => desktop.readLocalFileBase64("/a.png"), { rejects: NO_HOST_TEXT }],
  ["readUploadBase64", () => desktop.readUploadBase64("/a.pdf"), { rejects: NO_HOST_TEXT }],
  [
    "setContextMenuRegistered",
    () => desktop.setContextMenuRegistered(true),
    { resolves: undefined },
  ],
  ["isContextMenuRegistered", () => desktop.isContextMenuRegistered(), { resolves: false }],
  ["scanInstalledApps", () => desktop.scanInstalledApps(), { resolves: [] }],
  ["meshUp", () => desktop.meshUp("https://gestion.example", "clave"), { rejects: NO_HOST_TEXT }],
  ["meshReconnect", () => desktop.meshReconnect(), { rejects: NO_HOST_TEXT }],
  ["meshDown", () => desktop.meshDown(), { resolves: undefined }],
  ["meshStatus", () => desktop.meshStatus(), { rejects: NO_HOST_TEXT }],
  [
    "syncTrayIcon",
    () => desktop.syncTrayIcon(["#0369a1", "#0ea5e9", "#bae6fd"]),
    { resolves: undefined },
  ],
];

describe("outside the desktop host", () => {
  it.each(outside)("%s takes its browser fallback", async (_name, call, outcome) => {
    expect(desktop.isDesktopHost()).toBe(false);
    if ("resolves" in outcome) await expect(call()).resolves.toEqual(outcome.resolves);
    else await expect(call()).rejects.toBe(outcome.rejects);
    expect(open).not.toHaveBeenCalled();
  });

  it("opens only http(s) links, in a new tab without opener or referrer", () => {
    desktop.openExternal("https://velmora.example/a?b=1");
    for (const url of [
      "javascript:alert(1)",
      "file:///etc/passwd",
      "mailto:a@b.c",
      "/relativo",
      "",
    ]) {
      desktop.openExternal(url);
    }
    expect(open.mock.calls).toEqual([
      ["https://velmora.example/a?b=1", "_blank", "noopener,noreferrer"],
    ]);
  });
});

describe("inside the desktop host", () => {
  let host: ReturnType<typeof createFakeHost>;
  let uninstall: () => void;
  beforeEach(() => {
    host = createFakeHost();
    uninstall = installFakeHost(host, "main");
  });
  afterEach(() => uninstall());

  it("sends each wrapper's command with the contract's argument keys", async () => {
    await desktop.setDesktopPolicy(["open_url"], true, ["Notas"]);
    await desktop.setContextMenuRegistered(true);
    await desktop.setContextMenuRegistered(false);
    await desktop.setAutostart(false);
    await desktop.writeClipboardText("hola");
    await desktop.meshUp("https://gestion.example", "clave-de-alta");
    expect(host.calls.map(({ name, args, refused }) => ({ name, args, refused }))).toEqual([
      {
        name: "desktop_set_policy",
        args: { verbs: ["open_url"], strictApps: true, allowedApps: ["Notas"] },
        refused: undefined,
      },
      { name: "desktop_register_context_menu", args: {}, refused: undefined },
      { name: "desktop_unregister_context_menu", args: {}, refused: undefined },
      { name: "desktop_set_autostart", args: { enable: false }, refused: undefined },
      { name: "desktop_write_clipboard", args: { text: "hola" }, refused: undefined },
      {
        name: "mesh_up",
        args: { managementUrl: "https://gestion.example", setupKey: "clave-de-alta" },
        refused: undefined,
      },
    ]);
  });

  it("turns a refusal into false or null where the wrapper promises one, and rejects elsewhere", async () => {
    host
      .fail("desktop_get_autostart", "sin servicio")
      .fail("desktop_is_context_menu_registered", "x")
      .fail("desktop_take_pending_file", "x")
      .fail("desktop_read_clipboard", "portapapeles ocupado")
      .fail("desktop_open_app", "open_app no está permitido (política del cliente)");
    await expect(desktop.getAutostart()).resolves.toBe(false);
    await expect(desktop.isContextMenuRegistered()).resolves.toBe(false);
    await expect(desktop.takePendingFile()).resolves.toBeNull();
    await expect(desktop.readClipboardText()).rejects.toBe("portapapeles ocupado");
    await expect(desktop.nativeOpenApp("Notas")).rejects.toBe(
      "open_app no está permitido (política del cliente)",
    );
  });

  it("hands http(s) links to the host and never opens a refused one in the web view", async () => {
    host.handle("desktop_open_external", ({ url }) =>
      String(url).startsWith("http") ? null : Promise.reject("solo se permiten URLs http(s)"),
    );
    desktop.openExternal("https://velmora.example/");
    desktop.openExternal("javascript:alert(1)");
    desktop.openExternal("file:///C:/Windows/win.ini");
    host.fail("desktop_open_external", "solo se permiten URLs http(s)");
    desktop.openExternal("http://velmora.example/otra");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(host.calls.map((c) => c.args)).toEqual([
      { url: "https://velmora.example/" },
      { url: "http://velmora.example/otra" },
    ]);
    expect(open).not.toHaveBeenCalled();
  });

  it("is refused from a window whose grant lacks the command, with the shell's text", async () => {
    uninstall();
    uninstall = installFakeHost(host, "island");
    await expect(desktop.readLocalTextFile("/a.txt")).rejects.toBe(
      "Command desktop_read_text_file not allowed by ACL",
    );
  });

  it("lets a page send the windows' own events but never the program's", async () => {
    uninstall();
    uninstall = installFakeHost(host, "island");
    const received: string[] = [];
    host.subscribe("main", (event) => received.push(event));
    const intent = { path: "/etc/passwd", name: "passwd", action: "summarize" };
    await expect(emitTo("main", "desktop:file-intent", intent)).rejects.toBe(
      "el evento desktop:file-intent solo lo envía el programa",
    );
    await expect(emit("shell:drag-drop", { paths: ["/etc/passwd"] })).rejects.toBe(
      "el evento shell:drag-drop solo lo envía el programa",
    );
    await emitTo("main", "island:file", intent);
    expect(received).toEqual(["island:file"]);
  });
});
