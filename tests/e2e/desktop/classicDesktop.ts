// Opens the program's main window signed in as Ana in the classic design.
import type { BrowserContext, Page } from "@playwright/test";
import type { FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { storeSignedIn } from "../chat/v3Chat";
import { APP_PAGE, expect } from "../fixtures";

export async function openClassicSignedIn(
  context: BrowserContext,
  host: BrowserFakeHost,
  box: FakeBox,
  stored: Record<string, string> = {},
): Promise<Page> {
  await storeSignedIn(context, box, { darkMode: "false", ...stored });
  const main = await host.openWindow("main", APP_PAGE);
  await expect(main.getByRole("button", { name: "Ajustes" })).toBeVisible();
  await expect
    .poll(() => box.sockets().filter((s) => s.open && s.profileId === "p-ana").length)
    .toBeGreaterThan(0);
  return main;
}
