// The classic island page in the island window of the fake host: what it shows for the events main
// sends, when its window lets clicks through, and what a click on it asks of the host and of main.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHostForTest } from "../../testing/fakeHost";
import { IslandPage } from "./IslandPage";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** The island page in its window, with main's events sent through the host. */
function openIsland() {
  const host = fakeHostForTest("island");
  render(<IslandPage />);
  const send = (event: string, payload: unknown) => act(() => host.emit(event, payload));
  const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  const capsule = () => document.querySelector<HTMLElement>("[data-island-capsule]");
  const shown = () => {
    const element = capsule();
    if (!element) throw new Error("the capsule is hidden");
    return element;
  };
  const passThrough = () =>
    host.callsTo("shell.window.set_ignore_cursor_events").map((c) => c.args.ignore);
  const sent = (event: string) =>
    host
      .callsTo("shell.event.emit")
      .filter((c) => c.args.event === event)
      .map((c) => c.args.payload);
  return { host, send, wait, capsule, shown, passThrough, sent };
}

const WHATSAPP = {
  title: "WhatsApp",
  body: "Luis pregunta por la cena",
  deeplink: "/whatsapp-signals",
  actions: ["schedule", "dismiss"],
  signalId: "sig-1",
};

describe("the classic island", () => {
  it("says hello three times, at once, after 500 ms and after 1500 ms", async () => {
    const { wait, sent } = openIsland();
    await wait(0);
    expect(sent("island:hello")).toEqual([true]);
    await wait(499);
    expect(sent("island:hello")).toHaveLength(1);
    await wait(1);
    expect(sent("island:hello")).toHaveLength(2);
    await wait(1000);
    expect(sent("island:hello")).toHaveLength(3);
    await wait(10_000);
    expect(sent("island:hello")).toHaveLength(3);
  });

  it.each([
    ["a signal and a schedule action", { ...WHATSAPP, actions: ["schedule"] }, 14_000, ["Agendar"]],
    ["quick actions but no signal", { ...WHATSAPP, signalId: null }, 5_500, []],
    ["a signal with an action no island knows", { ...WHATSAPP, actions: ["delete"] }, 5_500, []],
    ["no deeplink or body", { title: "Recordatorio" }, 5_500, []],
  ])("shows a notice with %s for %d ms", async (_, notice, lifetime, buttons) => {
    const { send, wait, capsule, shown } = openIsland();
    send("island:main-visible", false);
    send("island:notify", notice);
    expect(screen.getByText(notice.title)).toBeTruthy();
    const labels = [...shown().querySelectorAll("button")].map((b) => b.textContent);
    expect(labels.slice(1)).toEqual(buttons);
    expect(shown().className).toContain("h-[60px]");
    await wait(lifetime - 1);
    expect(capsule()).not.toBeNull();
    await wait(1);
    expect(capsule()).toBeNull();
  });

  it.each([
    ["without a title", { body: "Hola" }],
    ["that is a number", 42],
    ["that is a text", "Hola"],
  ])("ignores a notice %s", (_, notice) => {
    const { send, capsule } = openIsland();
    send("island:main-visible", false);
    send("island:notify", notice);
    expect(capsule()).toBeNull();
  });

  it("gives a new notice its own whole lifetime", async () => {
    const { send, wait, capsule } = openIsland();
    send("island:main-visible", false);
    send("island:notify", { title: "Primero" });
    await wait(5_000);
    send("island:notify", { title: "Segundo" });
    await wait(5_000);
    expect(capsule()?.textContent).toContain("Segundo");
    await wait(500);
    expect(capsule()).toBeNull();
  });

  it.each([
    ["listening", "Te escucho"],
    ["thinking", "Pensando"],
    ["speaking", "Hablando"],
    ["dictating", "Dictando…"],
  ])("labels the voice state %s %j on a 40 px capsule", (state, label) => {
    const { send, capsule } = openIsland();
    send("island:main-visible", false);
    send("island:state", state);
    expect(capsule()?.textContent).toBe(label);
    expect(capsule()?.className).toContain("h-10");
    expect(capsule()?.querySelectorAll(".vel-island-bar")).toHaveLength(5);
  });

  it.each([
    ["processing", "processing"],
    ["an object", { state: "listening" }],
    ["a number", 1],
  ])("shows nothing for a voice state that is %s", (_, state) => {
    const { send, capsule } = openIsland();
    send("island:main-visible", false);
    send("island:state", state);
    expect(capsule()).toBeNull();
  });

  it("stays hidden while main is in front, and lets every click through meanwhile", async () => {
    const { send, wait, capsule, passThrough } = openIsland();
    send("island:notify", WHATSAPP);
    send("island:state", "listening");
    await wait(100);
    expect(capsule()).toBeNull();
    // The entry made the window click-through; nothing changed since.
    expect(passThrough()).toEqual([]);
  });

  it("takes mouse input exactly while the capsule shows", async () => {
    const { send, wait, passThrough } = openIsland();
    send("island:main-visible", false);
    send("island:notify", { title: "Aviso" });
    await wait(0);
    expect(passThrough()).toEqual([false]);
    await wait(5_500);
    expect(passThrough()).toEqual([false, true]);
    send("island:state", "speaking");
    await wait(0);
    send("island:main-visible", true);
    await wait(0);
    send("island:main-visible", "false");
    await wait(0);
    expect(passThrough()).toEqual([false, true, false, true]);
  });

  it("keeps the window as it was when the host refuses a change", async () => {
    const { host, send, wait, passThrough } = openIsland();
    host.fail("shell.window.set_ignore_cursor_events", "sin ventana");
    send("island:main-visible", false);
    send("island:state", "listening");
    await wait(0);
    // Still click-through: hiding again asks nothing, showing again asks once more.
    send("island:state", "idle");
    await wait(0);
    host.reply("shell.window.set_ignore_cursor_events", null);
    send("island:state", "listening");
    await wait(0);
    expect(passThrough()).toEqual([false, false]);
  });

  it("brings main back on a click, opens the notice's place and hides at once", async () => {
    const { host, send, wait, capsule, shown, sent } = openIsland();
    send("island:main-visible", false);
    send("island:notify", WHATSAPP);
    fireEvent.click(shown());
    expect(capsule()).toBeNull();
    await wait(0);
    expect(host.callsTo("desktop_show_main")).toHaveLength(1);
    expect(sent("island:open")).toEqual(["/whatsapp-signals"]);
    const order = host.calls.map((c) => c.args.event ?? c.name);
    expect(order.indexOf("desktop_show_main")).toBeLessThan(order.indexOf("island:open"));
    expect(host.callsTo("stage_focus")).toEqual([]);
  });

  it("brings main back without opening anything for the voice, even when the host refuses", async () => {
    const { host, send, wait, shown, sent } = openIsland();
    host.fail("desktop_show_main", "sin ventana");
    send("island:main-visible", false);
    send("island:state", "listening");
    fireEvent.click(shown());
    await wait(0);
    expect(host.callsTo("desktop_show_main")).toHaveLength(1);
    expect(sent("island:open")).toEqual([]);
  });

  it("sends a quick action with its signal and drops the notice, opening nothing", async () => {
    const { host, send, wait, capsule, sent } = openIsland();
    send("island:main-visible", false);
    send("island:notify", WHATSAPP);
    fireEvent.click(screen.getByRole("button", { name: "Ignorar" }));
    await wait(0);
    expect(sent("island:action")).toEqual([{ signalId: "sig-1", action: "dismiss" }]);
    expect(capsule()).toBeNull();
    expect(host.callsTo("desktop_show_main")).toEqual([]);
  });

  it("shows what the stage shows and brings the stage forward on a click", async () => {
    const { host, send, wait, capsule, shown } = openIsland();
    send("island:main-visible", false);
    send("island:showing", { name: "vacaciones.jpg", kind: "image", thumb: "blob:miniatura" });
    expect(capsule()?.textContent).toBe("vacaciones.jpg");
    const thumb = shown().querySelector("img");
    if (!thumb) throw new Error("no thumbnail");
    expect(thumb.getAttribute("src")).toBe("blob:miniatura");
    fireEvent.error(thumb);
    expect(shown().querySelector("img")).toBeNull();
    expect(shown().querySelector("svg")).not.toBeNull();
    fireEvent.click(shown());
    await wait(0);
    expect(host.callsTo("stage_focus")).toHaveLength(1);
    expect(host.callsTo("desktop_show_main")).toEqual([]);
    send("island:showing", { kind: "image" });
    expect(capsule()).toBeNull();
  });

  it("flashes for 520 ms and takes main's accent", async () => {
    const { send, wait, capsule, shown } = openIsland();
    send("island:main-visible", false);
    send("island:state", "speaking");
    const holder = () => shown().parentElement as HTMLElement;
    expect(holder().style.getPropertyValue("--island-accent")).toBe("#7aa2ff");
    send("island:accent", " #0369a1 ");
    expect(holder().style.getPropertyValue("--island-accent")).toBe("#0369a1");
    send("island:flash", "Agendado");
    expect(capsule()?.dataset.flash).toBe("true");
    await wait(519);
    expect(capsule()?.dataset.flash).toBe("true");
    await wait(1);
    expect(capsule()?.dataset.flash).toBe("false");
  });
});
