// Opens the program's main window signed in as Ana on the classic design's agents tab.
import type { BrowserContext, Page } from "@playwright/test";
import type { FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect } from "../fixtures";

export async function openClassicAgents(
  context: BrowserContext,
  host: BrowserFakeHost,
  box: FakeBox,
): Promise<{ main: Page; errors: string[] }> {
  const refresh = box.state.issueRefresh("p-ana", null);
  await context.addInitScript(
    ([base, rt]) => {
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      window.localStorage.setItem("_mesh_base", base);
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh] as const,
  );
  const main = await host.openWindow("main", APP_PAGE);
  const errors: string[] = [];
  main.on("pageerror", (error) => errors.push(error.message));
  await main.setViewportSize({ width: 1400, height: 1000 });
  await main
    .getByRole("complementary", { name: "Barra lateral" })
    .getByRole("button", { name: /^Agentes Locales/ })
    .click();
  await expect(main.getByRole("heading", { name: "Agentes", level: 1 })).toBeVisible();
  return { main, errors };
}
