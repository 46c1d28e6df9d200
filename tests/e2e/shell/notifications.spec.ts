import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { loadModule } from "../bundle";
import { expect, test } from "../fixtures";

const HARNESS = fileURLToPath(new URL("./signedInPage.tsx", import.meta.url));
// Every access token is a JWT, and a JWT's first part always starts with these three characters.
const JWT_START = "eyJ";

type HarnessWindow = Window & { velmoraHarness: { mount(): void } };

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  // Strict CORS: only the page's own origin may call this box.
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
});

test.afterEach(async () => {
  await box.stop();
});

/** Loads the harness with the fake box as the build's default address and collects the console. */
async function openHarness(page: Page): Promise<string[]> {
  const console: string[] = [];
  page.on("console", (message) => console.push(message.text()));
  await loadModule(page, HARNESS, "velmoraHarness", { VITE_BOX_URL: box.url });
  await page.evaluate(() => (window as unknown as HarnessWindow).velmoraHarness.mount());
  return console;
}

async function signIn(page: Page, password: string) {
  await page.getByLabel("Contraseña").fill(password);
  await page.getByRole("button", { name: "Entrar" }).click();
}

const notice = (id: string, content: string) => ({
  type: "info",
  id,
  content,
  sender_name: "Velmora",
  created_at: new Date().toISOString(),
});

test("a signed-in main window receives notifications and survives the box refusing its token", async ({
  host,
}) => {
  const page = await host.openWindow("main", "/index.html");
  const console = await openHarness(page);
  await signIn(page, "admin123");

  await expect(page.getByTestId("profile")).toHaveText("Ana");
  await expect(page.getByTestId("personality")).toHaveText("Cercana y clara");
  const first = await box.waitForSocket(1, 10_000);
  await expect(page.getByTestId("socket-status")).toHaveText("connected");

  // Inside the host the session is opened as the desktop identity and kept in the credential.
  const identity = JSON.parse(
    (await page.evaluate(() => localStorage.getItem("desktop_identity_v1"))) ?? "null",
  ) as { id: string };
  const [login] = box.requests("POST", "auth/login/admin");
  expect(login.headers).toMatchObject({
    "x-device-id": identity.id,
    "x-device-platform": "desktop",
    "x-device-name": "Velmora Desktop (linux)",
  });
  const signedInText = host.session ?? "";
  expect(signedInText).toMatch(/^\{"rt":"[^"]+","ws":"ws-casa"\}$/);

  first.send(notice("n-1", "Tu primera notificación"));
  const toasts = page.getByRole("region", { name: "Avisos" });
  await expect(toasts.getByText("Tu primera notificación")).toBeVisible();
  await expect(toasts.getByText("De: Velmora")).toBeVisible();
  await expect(page.getByRole("dialog", { name: "Notificaciones" })).toContainText("1 sin leer");
  expect(host.callsTo("shell.event.emit").map((call) => call.args)).toContainEqual({
    event: "island:notify",
    payload: {
      title: "Notificación",
      body: "Tu primera notificación",
      deeplink: null,
      actions: [],
      signalId: null,
    },
  });
  first.send({ type: "ping" });
  await expect.poll(() => first.received).toContainEqual({ type: "pong" });

  // The token runs out and the box closes the socket with 4001: one refresh, a socket on the new
  // token (the expired one would be refused again), and the rotated session kept by the host.
  box.clock.advance(box.state.accessTtlSeconds * 1000 + 1000);
  first.close(4001, "token expired");
  const second = await box.waitForSocket(2, 10_000);
  const refreshes = box.requests("POST", "auth/refresh");
  expect(refreshes).toHaveLength(1);
  expect(refreshes[0].headers["x-refresh-rotation"]).toBe("1");
  expect(second.tokenId).not.toBe(first.tokenId);
  expect(second.tokenId).toBe(box.state.accessIssued.at(-1));
  await expect(page.getByTestId("socket-status")).toHaveText("connected");
  await expect.poll(() => host.session).not.toBe(signedInText);
  expect(host.session).toMatch(/^\{"rt":"[^"]+","ws":"ws-casa"\}$/);

  second.send(notice("n-2", "Sigo aquí tras renovar la sesión"));
  await expect(toasts.getByText("Sigo aquí tras renovar la sesión")).toBeVisible();
  await expect(page.getByRole("dialog", { name: "Notificaciones" })).toContainText("2 sin leer");
  expect(box.sockets().filter((socket) => socket.open)).toHaveLength(1);

  // The socket URL carries the token, so neither the box's printed log nor the page's console may.
  const sockets = box.log.filter((entry) => entry.method === "WS");
  expect(sockets.map((entry) => entry.query.token)).toEqual(["[redacted]", "[redacted]"]);
  expect(box.printedLog()).not.toContain(JWT_START);
  expect(console.join("\n")).not.toContain(JWT_START);
});

test("a refused password leaves a plain browser page signed out and holding no session", async ({
  page,
}) => {
  await page.goto("/index.html");
  await openHarness(page);
  await signIn(page, "no-es-esta");

  await expect(page.getByRole("alert")).toHaveText("Contraseña incorrecta");
  await expect(page.getByLabel("Contraseña")).toHaveValue("");
  const [login] = box.requests("POST", "auth/login/admin");
  expect(login.status).toBe(401);
  expect(login.headers["x-device-platform"]).toBe("web");
  expect(login.headers["x-device-name"]).toBeUndefined();
  expect(await page.evaluate(() => sessionStorage.getItem("_rt"))).toBeNull();
});
