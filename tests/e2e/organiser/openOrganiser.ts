// Opens the program's main window signed in as Ana on one organiser tab, in either design.
import type { BrowserContext, Page } from "@playwright/test";
import type { FakeBox } from "../../fakebox";
import type { BrowserFakeHost } from "../../fake-host";
import { APP_PAGE, expect } from "../fixtures";

export async function openOrganiser(
  context: BrowserContext,
  host: BrowserFakeHost,
  box: FakeBox,
  design: "classic" | "v3",
  tab: "Calendario" | "Mis cosas" | "Alarmas" | "Pendientes" | "Configuración",
): Promise<Page> {
  const refresh = box.state.issueRefresh("p-ana", null);
  await context.addInitScript(
    ([base, rt, v3]) => {
      if (window.sessionStorage.getItem("stored-by-test")) return;
      window.sessionStorage.setItem("stored-by-test", "1");
      window.localStorage.setItem("_mesh_base", base);
      if (v3) window.localStorage.setItem("ui_v3", "1");
      window.sessionStorage.setItem("_rt", rt);
    },
    [box.url, refresh, design === "v3"] as const,
  );
  const main = await host.openWindow("main", APP_PAGE);
  const nav =
    design === "v3"
      ? main.getByRole("navigation", { name: "Navegación" })
      : main.getByRole("complementary", { name: "Barra lateral" });
  await nav.getByRole("button", { name: new RegExp(`^${tab}`) }).click();
  return main;
}

/** The time zone the organiser's pages run in, apart from the test runner's own. */
export const ZONE = "America/Mexico_City";

/** "YYYY-MM-DD" of the day it is now in the pages' zone, as a date field holds it. */
export const todayField = () =>
  new Intl.DateTimeFormat("en-CA", {
    timeZone: ZONE,
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
  }).format(new Date());

export { expect };
