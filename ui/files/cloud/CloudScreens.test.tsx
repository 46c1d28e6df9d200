// The cloud's settings screens against the fake box: the audit's paging and verification in both
// designs, the administrator-only answer, the inbox's approval and 204 deletion, and the cap.
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { cloudAdminControls } from "../../../tests/fakebox/routes/cloudAdmin";
import type { V3SectionProps } from "../../settings";
import { answerAsk } from "../../testing/asks";
import { mountSignedIn as mount, signedInPageBox } from "../../testing/signedInPage";
import { CloudActivityPanel } from "./ClassicCloudActivity";
import { CloudDestinationsPanel } from "./ClassicCloudDestinations";
import { CloudInboxPanel } from "./ClassicCloudInbox";
import { V3ActivitySection, V3DestinationsSection, V3InboxSection } from "./V3CloudSections";

const box = signedInPageBox();
const audits = () => box.current.requests("GET", "cloud/audit").map((e) => e.query);

const v3Props = (over: Partial<V3SectionProps> = {}): V3SectionProps =>
  ({
    agente: "Velmora",
    auth: { profile: { id: "p-ana", name: "Ana" } },
    onTab: vi.fn(),
    avisa: vi.fn(),
    pide: vi.fn(),
    ...over,
  }) as unknown as V3SectionProps;

describe("classic activity", () => {
  it("pages with the last seq while pages come back full, and a filter starts again", async () => {
    mount(<CloudActivityPanel />);
    expect(await screen.findByText(/Cadena íntegra · 64 entradas verificadas/)).toBeTruthy();
    const more = await screen.findByRole("button", { name: "Cargar más antiguas" });
    fireEvent.click(more);
    await waitFor(() => expect(audits().at(-1)?.before_seq).toBe("15"));
    await waitFor(() =>
      expect(screen.queryByRole("button", { name: "Cargar más antiguas" })).toBeNull(),
    );
    // Only the entries near the screen are drawn; each tells its place among all 64.
    const sizes = () => screen.getAllByRole("listitem").map((e) => e.getAttribute("aria-setsize"));
    expect(new Set(sizes())).toEqual(new Set(["64"]));
    fireEvent.change(screen.getByLabelText("Acción"), { target: { value: "delete" } });
    await waitFor(() => expect(audits().at(-1)).toMatchObject({ action: "delete", limit: "50" }));
    expect(audits().at(-1)?.before_seq).toBeUndefined();
    await waitFor(() => expect(sizes()).not.toContain("64"));
    expect(screen.getAllByRole("listitem").every((e) => e.textContent?.includes("delete"))).toBe(
      true,
    );
  });

  it.each([
    [
      "broken",
      () => cloudAdminControls(box.current).tamper(9),
      /Cadena rota en seq=9 · row_hash mismatch/,
    ],
    [
      "failed",
      () =>
        box.current.script("GET", "cloud/audit/verify", { status: 500, body: { detail: "caído" } }),
      /No pude verificar la cadena · HTTP 500/,
    ],
  ])("tells a %s verification apart", async (_name, arrange, text) => {
    arrange();
    mount(<CloudActivityPanel />);
    expect(await screen.findByText(text)).toBeTruthy();
  });
});

describe("v3 activity", () => {
  it("writes padded lines with the action words and a readable resource", async () => {
    mount(<V3ActivitySection {...v3Props()} />);
    expect(await screen.findByText("Registro íntegro")).toBeTruthy();
    const lines = (await screen.findByText(/Documentos › archivo-64\.pdf/)).textContent ?? "";
    expect(lines.split("\n")[0]).toMatch(
      /^hoy \d+:\d\d {1,3}entró {7}Ana {7}Documentos › archivo-64\.pdf$/,
    );
    expect(lines).toContain("otra persona");
  });

  it.each([
    [403, "Solo el administrador ve la actividad"],
    [500, "No pude leer la actividad"],
  ])("answers %d with its text", async (status, text) => {
    box.current.script("GET", "cloud/audit", { status, body: { detail: "no" } });
    mount(<V3ActivitySection {...v3Props()} />);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("shows a broken chain's record", async () => {
    cloudAdminControls(box.current).tamper(12);
    mount(<V3ActivitySection {...v3Props()} />);
    expect(await screen.findByText("Registro alterado")).toBeTruthy();
    expect(screen.getByText(/se rompe en el registro 12/)).toBeTruthy();
  });
});

describe("inbox", () => {
  it("approves into the chosen folder and counts a 204 deletion as done (classic)", async () => {
    mount(<CloudInboxPanel />);
    expect(await screen.findByText("factura_enero.pdf")).toBeTruthy();
    const row = screen.getByText("foto.png").closest("[aria-busy]") as HTMLElement;
    fireEvent.click(within(row).getByRole("button", { name: "Eliminar" }));
    await answerAsk("Borrar");
    await waitFor(() => expect(screen.queryByText("foto.png")).toBeNull());
    const factura = screen.getByText("factura_enero.pdf").closest("[aria-busy]") as HTMLElement;
    expect((within(factura).getByLabelText("Subcarpeta") as HTMLInputElement).value).toBe(
      "documents/Facturas",
    );
    fireEvent.click(within(factura).getByRole("button", { name: "Aprobar" }));
    expect(
      await screen.findByText(
        "Inbox vacío. Cuando alguien te mande un archivo por Telegram aparecerá aquí.",
      ),
    ).toBeTruthy();
    expect(box.current.requests("POST", "cloud/inbox/approve")[0].body).toEqual({
      rel_path: "inbox/20260105T101500Z__factura_enero.pdf",
      target_path: "documents/Facturas",
    });
    vi.restoreAllMocks();
  });

  it("approves with the suggestion and deletes after asking (v3)", async () => {
    const avisa = vi.fn();
    const pide = vi.fn();
    mount(<V3InboxSection {...v3Props({ avisa, pide })} />);
    expect(await screen.findByText("2 en espera")).toBeTruthy();
    expect(screen.getByText(/sugiero Documentos › Facturas/)).toBeTruthy();
    fireEvent.click(screen.getAllByRole("button", { name: "Aprobar" })[0]);
    await waitFor(() =>
      expect(avisa).toHaveBeenCalledWith("Guardé «factura_enero.pdf» en Documentos › Facturas"),
    );
    fireEvent.click(screen.getByRole("button", { name: "Eliminar" }));
    expect(pide.mock.calls[0][0].t).toBe("¿Eliminar «foto.png»?");
    await pide.mock.calls[0][0].go({});
    expect(await screen.findByText("Al día")).toBeTruthy();
  });
});

describe("destinations", () => {
  it.each([
    ["0", undefined],
    ["abc", undefined],
    ["12", 12],
  ])("classic cap %j sends %s", async (cap, sent) => {
    mount(<CloudDestinationsPanel />);
    fireEvent.click(await screen.findByRole("button", { name: "Nuevo destino" }));
    const dialog = await screen.findByRole("dialog");
    fireEvent.click(await within(dialog).findByText("Usar tu chat_id ya vinculado: 123456789"));
    fireEvent.change(within(dialog).getByLabelText(/Etiqueta/), { target: { value: " Yo " } });
    fireEvent.change(within(dialog).getByLabelText("Cap diario (opcional)"), {
      target: { value: cap },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: "Crear" }));
    await waitFor(() => expect(box.current.requests("POST", "cloud/destinations")).toHaveLength(1));
    const body = box.current.requests("POST", "cloud/destinations")[0].body as Record<
      string,
      unknown
    >;
    expect(body).toMatchObject({ kind: "telegram_chat", label: "Yo", value: "123456789" });
    expect(body.max_files_per_day).toBe(sent);
  });

  it("says label and value are required", async () => {
    mount(<CloudDestinationsPanel />);
    fireEvent.click(await screen.findByRole("button", { name: "Nuevo destino" }));
    const dialog = await screen.findByRole("dialog");
    fireEvent.click(within(dialog).getByRole("button", { name: "Crear" }));
    expect(await within(dialog).findByText("Etiqueta y valor son obligatorios")).toBeTruthy();
  });

  it("reloads the v3 switch when the box refuses it", async () => {
    const avisa = vi.fn();
    box.current.script("PATCH", "cloud/destinations/d-1", { status: 500, body: { detail: "No" } });
    mount(<V3DestinationsSection {...v3Props({ avisa })} />);
    const toggle = await screen.findByRole("switch", { name: "Mi Telegram" });
    expect(toggle.getAttribute("aria-checked")).toBe("true");
    fireEvent.click(toggle);
    await waitFor(() => expect(avisa).toHaveBeenCalledWith("No", "mal"));
    await waitFor(() =>
      expect(screen.getByRole("switch", { name: "Mi Telegram" }).getAttribute("aria-checked")).toBe(
        "true",
      ),
    );
    expect(screen.getByText(/hasta 20 al día · último envío/)).toBeTruthy();
  });
});

describe("an answer that is not the box's", () => {
  const page = {
    status: 200,
    chunks: ["<html>portal cautivo</html>"],
    headers: { "Content-Type": "text/html" },
  };

  it.each([
    ["classic", () => mount(<CloudInboxPanel />), "No se pudo cargar el inbox"],
    ["v3", () => mount(<V3InboxSection {...v3Props()} />), "No pude abrir el Buzón"],
  ])("fails the %s inbox instead of showing it empty", async (_design, open, text) => {
    box.current.script("GET", "cloud/inbox", page);
    open();
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.queryByText(/Inbox vacío|Nada en espera/)).toBeNull();
  });

  it("keeps a refused classic switch's text after the list reads again", async () => {
    box.current.script("PATCH", "cloud/destinations/d-1", { status: 409, body: { detail: "No" } });
    mount(<CloudDestinationsPanel />);
    fireEvent.click(await screen.findByRole("switch", { name: /Desactivar/ }));
    await waitFor(() => expect(box.current.requests("GET", "cloud/destinations")).toHaveLength(2));
    expect(await screen.findByText('HTTP 409: {"detail":"No"}')).toBeTruthy();
  });
});
