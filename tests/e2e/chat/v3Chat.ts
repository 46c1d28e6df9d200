// Opens the program's main window signed in as Ana in the v3 design, on the chat tab.
import type { BrowserContext, Page } from "@playwright/test";
import type { FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect } from "../fixtures";

/**
 * Stores Ana's session and the box's address for the context's first page load, with `stored` on
 * top; a reload must find what the page itself kept.
 */
export async function storeSignedIn(
  context: BrowserContext,
  box: FakeBox,
  stored: Record<string, string>,
): Promise<void> {
  const refresh = box.state.issueRefresh("p-ana", null);
  await context.addInitScript(
    ([base, rt, extra]) => {
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      window.localStorage.setItem("_mesh_base", base);
      for (const [key, value] of Object.entries(extra)) window.localStorage.setItem(key, value);
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh, stored] as const,
  );
}

export async function openV3Chat(
  context: BrowserContext,
  host: BrowserFakeHost,
  box: FakeBox,
  stored: Record<string, string> = {},
): Promise<Page> {
  await storeSignedIn(context, box, { ui_v3: "1", ...stored });
  const main = await host.openWindow("main", APP_PAGE);
  await main
    .getByRole("navigation", { name: "Navegación" })
    .getByRole("button", { name: /^Asistente/ })
    .click();
  await expect(main.getByRole("textbox", { name: "Mensaje" })).toBeVisible();
  await expect(main.getByRole("button", { name: /^Tu día/ })).toBeVisible();
  return main;
}
