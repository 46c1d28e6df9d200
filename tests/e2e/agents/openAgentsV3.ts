// Opens the program's main window signed in as Ana, in the v3 design, on the tab "Agentes".
import type { BrowserContext, Page } from "@playwright/test";
import type { FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect } from "../fixtures";

export async function openAgentsV3(
  context: BrowserContext,
  host: BrowserFakeHost,
  box: FakeBox,
  { firstVisit = false }: { firstVisit?: boolean } = {},
): Promise<Page> {
  const refresh = box.state.issueRefresh("p-ana", null);
  await context.addInitScript(
    ([base, rt, seen]) => {
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      window.localStorage.setItem("_mesh_base", base);
      window.localStorage.setItem("ui_v3", "1");
      if (seen === "1") window.localStorage.setItem("v3_pv_agentes", "1");
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh, firstVisit ? "0" : "1"] as const,
  );
  const main = await host.openWindow("main", APP_PAGE);
  await main
    .getByRole("navigation", { name: "Navegación" })
    .getByRole("button", { name: /^Agentes/ })
    .click();
  await expect(main.getByRole("heading", { name: "Agentes", level: 1 })).toBeVisible();
  return main;
}
