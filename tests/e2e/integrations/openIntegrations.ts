// Opens the program's main window signed in as Ana on the integrations tab, in either design.
import type { BrowserContext, Page } from "@playwright/test";
import type { FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect } from "../fixtures";

/** Opens the main window with Ana's session already stored, on whatever the app shows first. */
export async function openSignedIn(
  context: BrowserContext,
  host: BrowserFakeHost,
  box: FakeBox,
  design: "classic" | "v3",
): Promise<Page> {
  const refresh = box.state.issueRefresh("p-ana", null);
  await context.addInitScript(
    ([base, rt, v3]) => {
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      window.localStorage.setItem("_mesh_base", base);
      if (v3 === "1") window.localStorage.setItem("ui_v3", "1");
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh, design === "v3" ? "1" : "0"] as const,
  );
  return host.openWindow("main", APP_PAGE);
}

export async function openIntegrations(
  context: BrowserContext,
  host: BrowserFakeHost,
  box: FakeBox,
  design: "classic" | "v3",
): Promise<Page> {
  const main = await openSignedIn(context, host, box, design);
  if (design === "classic") {
    await main
      .getByRole("complementary", { name: "Barra lateral" })
      .getByRole("button", { name: /^Integraciones/ })
      .click();
    await expect(main.getByRole("heading", { name: "Estado de Integraciones" })).toBeVisible();
  } else {
    await main
      .getByRole("navigation", { name: "Navegación" })
      .getByRole("button", { name: /^Conexiones/ })
      .click();
    await expect(main.getByRole("heading", { name: "Conexiones" })).toBeVisible();
  }
  return main;
}
