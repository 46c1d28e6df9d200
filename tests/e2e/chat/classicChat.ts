// Opens the program's main window signed in as Ana in the classic design, on the chat tab.
import type { BrowserContext, Page } from "@playwright/test";
import type { FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect } from "../fixtures";

export async function openClassicChat(
  context: BrowserContext,
  host: BrowserFakeHost,
  box: FakeBox,
): Promise<Page> {
  const refresh = box.state.issueRefresh("p-ana", null);
  // Only the first load: a reload must find what the page itself kept.
  await context.addInitScript(
    ([base, rt]) => {
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      window.localStorage.setItem("_mesh_base", base);
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh],
  );
  const main = await host.openWindow("main", APP_PAGE);
  const sidebar = main.getByRole("complementary", { name: "Barra lateral" });
  await sidebar.getByRole("button", { name: "Asistente IA" }).click();
  await expect(main.getByRole("textbox", { name: "Mensaje" })).toBeVisible();
  await expect(main.getByRole("button", { name: /^Tu día/ })).toBeVisible();
  return main;
}
