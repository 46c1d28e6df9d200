// Opens the studio's test page as the main window, signed in to the given fake box.
import type { Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import type { BrowserFakeHost } from "../../fake-host";
import type { FakeBox } from "../../fakebox";
import { loadModule } from "../bundle";

const PAGE = fileURLToPath(new URL("./studioPage.tsx", import.meta.url));

type StudioWindow = Window & {
  velmoraStudio: { mount(access: string, refresh: string, design: string): Promise<void> };
};

export interface OpenOptions {
  design: "classic" | "v3";
  /** The page's clock is the test's: it moves only when the test says (`page.clock.runFor`). */
  pausedClock: boolean;
}

export async function openStudioPage(
  host: BrowserFakeHost,
  box: FakeBox,
  { design, pausedClock }: OpenOptions,
): Promise<Page> {
  const page = await host.openWindow("main", "/index.html");
  if (pausedClock) {
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
  }
  await loadModule(page, PAGE, "velmoraStudio", { VITE_BOX_URL: box.url });
  const reply = box.state.sessionReply("p-ana", null);
  await page.evaluate(
    ([access, refresh, chosen]) =>
      (window as unknown as StudioWindow).velmoraStudio.mount(access, refresh, chosen),
    [String(reply.access_token), String(reply.refresh_token), design],
  );
  return page;
}
