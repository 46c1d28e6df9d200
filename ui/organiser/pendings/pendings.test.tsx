// Both inboxes against the fake box: what the bulk covers, the undo's outcomes, the v3 polling,
// and the rules that read the box's list (sources, due chips, ages).
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { planner, seedPending } from "../../../tests/fakebox/routes/organiser";
import { mountSignedIn as mount, signedInPageBox } from "../../testing/signedInPage";
import { untilSettled } from "../../testing/untilSettled";
import { ageText, dueChip, pendingOf, remindText, withoutUndoHint } from "./pendings";
import { PendingsPage } from "./PendingsPage";
import { V3PendingsPage } from "./V3PendingsPage";

const box = signedInPageBox();
const ana = "p-ana";
const lists = () => box.current.requests("GET", "pendings");

/** One outside request and three other rows; gives the others' ids. */
function seedMixed() {
  const api = seedPending(box.current, ana, { source: "api", title: "Enviar reporte" });
  const ids = ["Pan", "Luz", "Cine"].map(
    (title, i) => seedPending(box.current, ana, { source: i ? "whatsapp" : "item", title }).id,
  );
  return Object.assign(ids, { api: api.id });
}

describe("reading the box's list", () => {
  const now = new Date(2026, 2, 10, 12, 0);
  it.each([
    [new Date(2026, 2, 9, 18, 0), "Venció"],
    [new Date(2026, 2, 10, 9, 5), "Hoy 9:05"],
    [new Date(2026, 2, 11, 21, 30), "Mañana 21:30"],
    [new Date(2026, 2, 20, 8, 0), "20/3 8:00"],
  ])("due %s reads %s", (at, text) => expect(dueChip(at.toISOString(), now)?.text).toBe(text));

  it("marks soon within three days only", () => {
    expect(dueChip(new Date(2026, 2, 12, 8).toISOString(), now)?.soon).toBe(true);
    expect(dueChip(new Date(2026, 2, 20, 8).toISOString(), now)?.soon).toBe(false);
  });

  it.each([
    [new Date(2026, 2, 10, 9, 5), "hoy 9:05"],
    [new Date(2026, 2, 9, 23, 0), "ayer"],
    [new Date(2026, 2, 6, 10, 0), "viernes"],
    [new Date(2026, 1, 14, 10, 0), "14 feb"],
    [new Date(2025, 11, 24, 10, 0), "24 dic 2025"],
  ])("created %s reads %s", (at, text) => expect(ageText(at.toISOString(), now)).toBe(text));

  it.each([
    [new Date(2026, 2, 10, 18, 0).toISOString(), "hoy a las 18:00"],
    [new Date(2026, 2, 11, 9, 0).toISOString(), "mañana a las 9:00"],
    [new Date(2026, 2, 13, 9, 0).toISOString(), "el viernes a las 9:00"],
    [undefined, "después"],
  ])("snoozed until %s: %s", (until, text) => expect(remindText(until, now)).toBe(text));

  it("reads an unknown source as the system's and drops the box's voice hint", () => {
    expect(pendingOf({ id: 3, source: "fax", title: "x" })?.source).toBe("system");
    expect(withoutUndoHint("Atendí 3. Di «deshacer» si no era eso.")).toBe("Atendí 3.");
  });
});

describe("v3 Pendientes", () => {
  afterEach(() => vi.restoreAllMocks());

  it("attends only the three listed rows that are not outside requests, and approves that one alone", async () => {
    const ids = seedMixed();
    mount(<V3PendingsPage />);
    fireEvent.click(await screen.findByRole("button", { name: "Atender los 3" }));
    await waitFor(() => expect(planner(box.current).resolved).toHaveLength(1));
    expect(box.current.requests("POST", "pendings/resolve")[0].body).toEqual({
      action: "acted",
      scope: "ids",
      ids: [...ids],
    });
    expect(await screen.findByText("Atendí 3")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Aprobar" }));
    expect(await screen.findByText("Nada pendiente aquí.")).toBeTruthy();
    expect(box.current.requests("POST", `pendings/${ids.api}/acted`)).toHaveLength(1);
  });

  it.each([
    ["restored", "Listo, lo regresé como estaba"],
    ["stale", "Ya no se puede deshacer: hubo otra acción después"],
    ["failed", "Ya no se puede deshacer"],
  ])("undo %s reloads, tells the counters and says so", async (outcome, text) => {
    seedPending(box.current, ana, { title: "Pan" });
    seedPending(box.current, ana, { title: "Luz" });
    const counts = vi.fn();
    window.addEventListener("v3:conteos", counts);
    try {
      mount(<V3PendingsPage />);
      const row = (await screen.findByText("Pan")).closest("li") as HTMLElement;
      fireEvent.click(within(row).getByRole("button", { name: "Listo" }));
      await screen.findByText("Listo: «Pan»");
      // Another action on the box (by voice, say) makes the page's token stale.
      if (outcome === "stale") {
        planner(box.current).pendingUndo.set(ana, { token: "by-voice", run: () => undefined });
      }
      if (outcome === "failed") box.current.script("POST", "pendings/undo", { status: 500 });
      const before = lists().length;
      const changes = counts.mock.calls.length;
      fireEvent.click(screen.getByRole("button", { name: "Deshacer" }));
      expect(await screen.findByText(text)).toBeTruthy();
      expect(lists().length).toBe(before + 1);
      expect(counts.mock.calls.length).toBe(changes + 1);
    } finally {
      window.removeEventListener("v3:conteos", counts);
    }
  });

  it("reads the box every 30 s while visible, never while hidden or closed, and at once when shown or opened again", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    try {
      let state: DocumentVisibilityState = "visible";
      vi.spyOn(document, "visibilityState", "get").mockImplementation(() => state);
      const page = mount(<V3PendingsPage />);
      await untilSettled(() => expect(lists()).toHaveLength(1));
      // Each health read follows its list: wait for it, so the clock moves from a settled page.
      const settled = (n: number) =>
        untilSettled(() => expect(box.current.requests("GET", "pendings/salud")).toHaveLength(n));
      await settled(1);
      await act(() => vi.advanceTimersByTimeAsync(29_000));
      expect(lists()).toHaveLength(1);
      await act(() => vi.advanceTimersByTimeAsync(1_000));
      await untilSettled(() => expect(lists()).toHaveLength(2));
      await settled(2);
      state = "hidden";
      act(() => void document.dispatchEvent(new Event("visibilitychange")));
      await act(() => vi.advanceTimersByTimeAsync(5 * 30_000));
      expect(lists()).toHaveLength(2);
      state = "visible";
      act(() => void document.dispatchEvent(new Event("visibilitychange")));
      await untilSettled(() => expect(lists()).toHaveLength(3));
      await settled(3);
      await act(() => vi.advanceTimersByTimeAsync(30_000));
      await untilSettled(() => expect(lists()).toHaveLength(4));
      await settled(4);
      page.unmount();
      await act(() => vi.advanceTimersByTimeAsync(5 * 30_000));
      expect(lists()).toHaveLength(4);
      mount(<V3PendingsPage />);
      await untilSettled(() => expect(lists()).toHaveLength(5));
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows a failed load with Reintentar, and an unknown source under Sistema", async () => {
    seedPending(box.current, ana, { source: "fax", title: "Llegó un fax" });
    box.current.script("GET", "pendings", { status: 504 });
    mount(<V3PendingsPage />);
    expect(await screen.findByText("No pude leer tus pendientes")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    expect(await screen.findByText("Llegó un fax")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /^Sistema/ }));
    expect(screen.getByText("Llegó un fax")).toBeTruthy();
  });

  it("shows the health, with a dash for an unknown mean age", async () => {
    Object.assign(planner(box.current).health, { acciones: 4, pct_descartados: 24.6 });
    mount(<V3PendingsPage />);
    expect(await screen.findByText("25 %")).toBeTruthy();
    expect(screen.getByText("—")).toBeTruthy();
  });
});

describe("classic Pendientes", () => {
  it("attends the listed rows by their ids, trims the box's hint and undoes without a token", async () => {
    const ids = seedMixed();
    mount(<PendingsPage />);
    fireEvent.click(await screen.findByRole("button", { name: "Atender todos" }));
    expect(await screen.findByText("Atendí 3.")).toBeTruthy();
    expect(box.current.requests("POST", "pendings/resolve")[0].body).toEqual({
      action: "acted",
      scope: "ids",
      ids: [...ids],
    });
    expect(screen.getByText("Enviar reporte")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Ya lo vi" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Deshacer" }));
    expect(await screen.findByText("Listo, lo regresé.")).toBeTruthy();
    expect(box.current.requests("POST", "pendings/undo")[0].body).toBeUndefined();
    expect(await screen.findByText("Cine")).toBeTruthy();
  });

  it("puts the rows back when the bulk fails, and reloads when one action fails", async () => {
    seedMixed();
    mount(<PendingsPage />);
    await screen.findByText("Pan");
    box.current.script("POST", "pendings/resolve", { status: 500, body: { detail: "caída" } });
    fireEvent.click(screen.getByRole("button", { name: "Atender todos" }));
    expect(await screen.findByText("caída")).toBeTruthy();
    expect(screen.getByText("Pan")).toBeTruthy();
    box.current.script("POST", "pendings/:id/acted", { status: 500 });
    const row = screen.getByText("Pan").closest("li") as HTMLElement;
    fireEvent.click(within(row).getByRole("button", { name: "Ya lo vi" }));
    await waitFor(() => expect(lists()).toHaveLength(2));
    expect(await screen.findByText("Pan")).toBeTruthy();
  });
});
