// Opens the program's main window signed in as Ana on the files tab, in either design.
import type { BrowserContext, Page } from "@playwright/test";
import type { FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect } from "../fixtures";

export async function openFiles(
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
  const main = await host.openWindow("main", APP_PAGE);
  if (design === "classic") {
    await main
      .getByRole("complementary", { name: "Barra lateral" })
      .getByRole("button", { name: "Mis Archivos" })
      .click();
    await expect(main.getByRole("heading", { name: "Mis Archivos" })).toBeVisible();
  } else {
    await main
      .getByRole("navigation", { name: "Navegación" })
      .getByRole("button", { name: /^Mi Nube/ })
      .click();
    await expect(main.getByRole("heading", { name: "Mi Nube" })).toBeVisible();
  }
  return main;
}
