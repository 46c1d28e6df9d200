import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import type { V3KioskSlotProps } from "./SignedOutV3";

type Login = typeof import("./index");

let box: FakeBox;
let login: Login;

beforeEach(async () => {
  box = await startFakeBox();
  vi.resetModules();
  window.sessionStorage.clear();
  const client = await import("../client");
  client.setMeshBase(box.url);
  login = await import("./index");
});

afterEach(async () => {
  // Vitest runs without globals, so the library cannot unmount by itself.
  cleanup();
  await box.stop();
});

const signIn = {
  onLoginAdmin: () => Promise.resolve({}),
  onLoginPin: () => Promise.resolve({}),
  onVerify2FA: () => Promise.resolve({}),
};

function Kiosk({ owner, agentName }: V3KioskSlotProps) {
  return (
    <p data-testid="kiosk">
      {owner} · {agentName}
    </p>
  );
}

describe("SignedOutV3", () => {
  it("shows the kiosk page in its slot, named by the kiosk session when nothing else names them", async () => {
    box.state.workspace.name = "Casa de campo";
    box.state.agentName = "Nora";
    const { SignedOutV3 } = login;
    render(
      <SignedOutV3
        dark={false}
        kiosko
        agentName="Asistente"
        profiles={[]}
        onLoginRequest={() => undefined}
        titleBar={<header data-testid="barra" />}
        renderKiosk={(props) => <Kiosk {...props} />}
        {...signIn}
      />,
    );
    expect(await screen.findByText("Casa de campo · Nora")).toBeTruthy();
    expect(screen.getByTestId("barra")).toBeTruthy();
    expect(document.querySelector(".v3")?.getAttribute("data-tema")).toBe("claro");
    // The status is read without credentials; the kiosk session is asked for once.
    expect(box.requests("GET", "auth/status")[0]?.headers.authorization).toBeUndefined();
    expect(box.requests("POST", "quick/session")).toHaveLength(1);
  });

  it("shows the login page with the owner's first word and the app's assistant when the kiosk is out", async () => {
    box.script("POST", "quick/session", { status: 503, body: { detail: "Kiosko apagado" } });
    box.script("GET", "auth/status", { body: { initialized: true, owner_name: " Carmen López" } });
    const { SignedOutV3 } = login;
    const ana = { id: "p-ana", name: "Ana", role: "admin", workspace_role: "owner" };
    const luis = { id: "p-luis", name: "Luis", role: "user", workspace_role: "operator" };
    render(
      <SignedOutV3
        dark
        kiosko={false}
        agentName="Asistente"
        profiles={[ana, luis]}
        onLoginRequest={() => undefined}
        onBackToKiosk={() => undefined}
        renderKiosk={(props) => <Kiosk {...props} />}
        {...signIn}
      />,
    );
    expect(await screen.findByText("Espacio de Carmen · elige tu perfil")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Volver con Asistente" })).toBeTruthy();
    expect(screen.queryByTestId("kiosk")).toBeNull();
  });
});
