import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeBox } from "../../../tests/fakebox";
import { writeSession, writeStorage } from "../../platform";
import { setLanBase } from "../../shell/client";
import { fakeHostForTest } from "../../testing/fakeHost";
import { closeBox, signedInBox } from "../../testing/signedInBox";
import { DeleteAccountPanel } from "./DeleteAccountPanel";

let box: FakeBox | null = null;
afterEach(async () => {
  cleanup();
  if (box) await closeBox(box);
  box = null;
  window.localStorage.clear();
  window.sessionStorage.clear();
});

const type = (label: string | RegExp, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
const confirmButton = () => screen.getByRole("button", { name: "Borrar permanentemente" });

function storedKeys(storage: Storage): string[] {
  return Array.from({ length: storage.length }, (_, at) => storage.key(at) ?? "").sort();
}

describe("deleting the account", () => {
  it("asks for the code the box wants, then deletes and leaves only the box addresses", async () => {
    const host = fakeHostForTest();
    box = await signedInBox();
    setLanBase("http://127.0.0.1:1");
    writeStorage("desktop_identity_v1", "{}");
    writeStorage("ui_v3", "1");
    writeSession("algo", "x");
    // The status read says off, but the box wants a code all the same.
    box.state.profiles[0].twoFactor = true;
    box.script("GET", "auth/2fa/status", { body: { enabled: false, last_used_at: null } });
    const onDeleted = vi.fn();
    render(<DeleteAccountPanel dark={false} profileName="Ana" isAdmin onDeleted={onDeleted} />);

    fireEvent.click(screen.getByRole("button", { name: "Borrar mi cuenta" }));
    await waitFor(() => expect(box?.requests("GET", "auth/2fa/status")).toHaveLength(1));
    type(/para confirmar/, " ana ");
    type("Contraseña de admin", "admin123");
    expect(screen.queryByLabelText("Código 2FA:")).toBeNull();
    fireEvent.click(confirmButton());

    expect((await screen.findByRole("status")).textContent).toBe("Código 2FA requerido");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(confirmButton()).toHaveProperty("disabled", true);
    type("Código 2FA:", "123 456");
    fireEvent.click(confirmButton());

    await waitFor(() => expect(onDeleted).toHaveBeenCalledTimes(1));
    expect(box.requests("POST", "auth/account/delete").map((r) => r.body)).toEqual([
      { confirm_name: "ana", credential: "admin123" },
      { confirm_name: "ana", credential: "admin123", totp_code: "123456" },
    ]);
    expect(host.callsTo("session_clear")).toHaveLength(1);
    expect(storedKeys(window.localStorage)).toEqual(["_lan_base", "_mesh_base"]);
    expect(storedKeys(window.sessionStorage)).toEqual([]);
  });

  it.each([
    ["a wrong password", "admin999", { status: 401 }, "Contraseña incorrecta"],
    [
      "no answer",
      "admin123",
      { abort: true },
      "No se pudo conectar con el servidor. Verifica que el servicio este activo.",
    ],
    [
      "a list of problems",
      "admin123",
      { status: 422, body: { detail: [{ msg: "uno" }, { msg: "dos" }] } },
      "uno · dos",
    ],
  ])("shows the failure for %s and keeps the session", async (_, password, step, text) => {
    box = await signedInBox();
    if (!("status" in step && step.status === 401)) box.script("POST", "auth/account/delete", step);
    const onDeleted = vi.fn();
    render(<DeleteAccountPanel dark={false} profileName="Ana" isAdmin onDeleted={onDeleted} />);
    fireEvent.click(screen.getByRole("button", { name: "Borrar mi cuenta" }));
    type(/para confirmar/, "Ana");
    type("Contraseña de admin", password);
    fireEvent.click(confirmButton());
    expect((await screen.findByRole("alert")).textContent).toBe(text);
    expect(onDeleted).not.toHaveBeenCalled();
    expect(box.state.profiles.map((p) => p.id)).toContain("p-ana");
  });

  it("takes a user's PIN of 4 but not an administrator's password of 7", async () => {
    box = await signedInBox();
    const { unmount } = render(
      <DeleteAccountPanel
        dark={false}
        profileName="Luis"
        isAdmin={false}
        onDeleted={() => undefined}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Borrar mi cuenta" }));
    type(/para confirmar/, "luis");
    type("PIN", "1234");
    expect(confirmButton()).toHaveProperty("disabled", false);
    expect(screen.getByLabelText("PIN")).toHaveProperty("type", "password");
    unmount();
    render(
      <DeleteAccountPanel dark={false} profileName="Ana" isAdmin onDeleted={() => undefined} />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Borrar mi cuenta" }));
    type(/para confirmar/, "Ana");
    type("Contraseña de admin", "admin12");
    expect(confirmButton()).toHaveProperty("disabled", true);
  });
});
