import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import type { UseAuth } from "../../shell/client";
import { answerAsk, withAsks } from "../../testing/asks";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { SecuritySessionsPanel } from "./SecuritySessionsPanel";

let box: FakeBox;
beforeEach(async () => {
  box = await signedInBox();
});
afterEach(async () => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  await closeBox(box);
});

const mount = () =>
  render(
    withAsks(
      <SecuritySessionsPanel auth={{} as UseAuth} dark={false} isAdmin onClose={() => undefined} />,
    ),
  );

describe("the classic security panel against the box", () => {
  it("closes the other sessions, counting neither this device nor this browser's own", async () => {
    mount();
    // The phone and the tablet hold sessions, and one old session has no device; the laptop has none.
    const button = await screen.findByRole("button", { name: "Cerrar las otras 3 sesiones" });
    expect(screen.getByText("Este dispositivo")).toBeTruthy();
    expect(screen.getByText("Sesiones antiguas sin dispositivo (2)")).toBeTruthy();
    fireEvent.click(button);
    expect(await answerAsk("Cerrar sesiones")).toBe(
      "¿Cerrar todas las demás sesiones? Tendrás que volver a iniciar sesión en otros dispositivos.",
    );
    await waitFor(() =>
      expect(screen.queryByRole("button", { name: /Cerrar las otras/ })).toBeNull(),
    );
    const [revoke] = box.requests("POST", "devices/sessions/revoke-others");
    expect(revoke.body).toEqual({
      current_hash: box.requests("GET", "devices")[0].query.current_hash,
    });
  });

  it("blocks and unblocks a device, and drops a removed one after its question", async () => {
    mount();
    const phone = await screen.findByRole("listitem", { name: "Teléfono de Luis" });
    fireEvent.click(
      within(phone).getByRole("button", { name: "Bloquear dispositivo (reversible)" }),
    );
    expect(await answerAsk("Bloquear")).toBe(
      '¿Bloquear "Teléfono de Luis"? Perderá el acceso de inmediato y no podrá iniciar sesión hasta que lo desbloquees.',
    );
    await within(phone).findByText("Bloqueado");
    expect(box.state.blockedDevices.has("dev-telefono")).toBe(true);
    fireEvent.click(within(phone).getByRole("button", { name: "Desbloquear dispositivo" }));
    await waitFor(() => expect(box.state.blockedDevices.has("dev-telefono")).toBe(false));

    const quit = () =>
      fireEvent.click(
        within(phone).getByRole("button", { name: "Cerrar sesión y quitar el dispositivo" }),
      );
    quit();
    await answerAsk("Cancelar");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(box.requests("DELETE", "devices/dev-telefono")).toHaveLength(0);
    quit();
    await answerAsk("Quitar");
    await waitFor(() =>
      expect(screen.queryByRole("listitem", { name: "Teléfono de Luis" })).toBeNull(),
    );
  });

  it("leaves the hash out where no digest can be made", async () => {
    vi.stubGlobal("crypto", {
      getRandomValues: globalThis.crypto.getRandomValues.bind(globalThis.crypto),
      randomUUID: globalThis.crypto.randomUUID.bind(globalThis.crypto),
    });
    mount();
    await waitFor(() => expect(box.requests("GET", "devices/sessions")).toHaveLength(1));
    expect(box.requests("GET", "devices/sessions")[0].query).toEqual({});
  });

  it("reads the activity log on first opening, and only then", async () => {
    mount();
    const heading = await screen.findByRole("button", { name: "Registro de actividad" });
    expect(box.requests("GET", "devices/audit")).toHaveLength(0);
    fireEvent.click(heading);
    expect(await screen.findByText("Login admin")).toBeTruthy();
    fireEvent.click(heading);
    fireEvent.click(heading);
    expect(box.requests("GET", "devices/audit")).toHaveLength(1);
  });
});
