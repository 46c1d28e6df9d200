// Keyboard walks through the actions that remove or replace the focused control, and through the
// dialogs and panels: after each step the focus must be inside the part of the page named for it,
// never on the body, or the next Tab would start again from the top of the window.
import type { Locator, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { seedClassicDemo } from "../../fakebox/routes/agentsClassic";
import { seedAgentsV3Demo } from "../../fakebox/routes/agentsV3";
import { seedBusinessDemo } from "../../fakebox/routes/business";
import {
  organiser,
  ringDueAlarms,
  seedAlarm,
  seedItem,
  seedPending,
} from "../../fakebox/routes/organiser";
import { seedNumber, seedSignal } from "../../fakebox/routes/whatsapp";
import { voiceControls } from "../../fakebox/routes/voice";
import { storeSignedIn } from "../chat/v3Chat";
import { APP_PAGE, expect, test } from "../fixtures";

type Design = "classic" | "v3";

interface Walk {
  design: Design;
  /** What the step does, as the test's name. */
  name: string;
  /** False for a screen shown instead of the signed-in shell. */
  shell?: false;
  /** What the box holds before the window opens. */
  seed?(box: FakeBox): void;
  /** Opens the screen and puts the focus where the step starts; returns nothing. */
  open(page: Page): Promise<void>;
  /** The step itself, by keyboard. */
  act(page: Page): Promise<void>;
  /** Where the focus must be afterwards: inside this element (or on it). */
  lands(page: Page): Locator;
}

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  voiceControls(box).rem.status = 404;
});

test.afterEach(async () => {
  await box.stop();
});

const DESIGNS: Design[] = ["classic", "v3"];

const nav = (page: Page, design: Design) =>
  design === "v3"
    ? page.getByRole("navigation", { name: "Navegación" })
    : page.getByRole("complementary", { name: "Barra lateral" });

/** Opens a tab from the navigation by its label. */
async function openTab(page: Page, design: Design, label: RegExp) {
  await nav(page, design).getByRole("button", { name: label }).click();
}

/** Focuses `target` and presses Enter on it, as a keyboard user would. */
async function pressOn(target: Locator, key = "Enter") {
  await target.focus();
  await expect(target).toBeFocused();
  await target.press(key);
}

/** What holds the focus, for the failure message: the body or the element's tag and name. */
function describeFocus(page: Page): Promise<string> {
  return page.evaluate(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return "the body";
    const name = el.getAttribute("aria-label") ?? el.textContent?.trim().slice(0, 40) ?? "";
    return `<${el.tagName.toLowerCase()}> «${name}»`;
  });
}

async function expectFocusIn(page: Page, region: Locator) {
  await expect
    .poll(
      async () => {
        const inside = await region.evaluateAll((els) => {
          const active = document.activeElement;
          return !!active && active !== document.body && els.some((el) => el.contains(active));
        });
        return inside ? "inside" : await describeFocus(page);
      },
      { timeout: 5_000 },
    )
    .toBe("inside");
}

const pendingRows = (page: Page) => page.locator(".pend-list");

const ANA = "p-ana";
const HOUR = 3_600_000;
const later = (ms: number) => new Date(Date.now() + ms).toISOString();

function seedAlarms(box: FakeBox) {
  seedAlarm(box, ANA, { label: "Despertar", scheduled_at: later(20 * HOUR) });
  seedAlarm(box, ANA, { label: "Regar", scheduled_at: later(30 * HOUR) });
  seedAlarm(box, ANA, { label: "Sacar la ropa", scheduled_at: later(-HOUR), is_active: false });
}

function seedPendings(box: FakeBox) {
  for (const title of ["Pagar la luz", "Llamar a Luis", "Factura de marzo"])
    seedPending(box, ANA, { source: "item", kind: "reminder", title, who: "Ana" });
}

const palette = (page: Page) => page.getByRole("dialog", { name: "Buscar en tu nube" });
const alarmRow = (page: Page, label: string) => page.locator("[data-alarm]", { hasText: label });

/** Opens the chat tab and waits for the message box. */
async function openChat(page: Page, design: Design) {
  await openTab(page, design, design === "v3" ? /^Asistente/ : /^Asistente IA/);
  await expect(page.getByRole("textbox", { name: "Mensaje" })).toBeVisible();
}

// The v3 tabs a first visit loads on demand; the one the window opens on is visited already.
const V3_TABS = [
  "Asistente",
  "Calendario",
  "Mis cosas",
  "Mi Nube",
  "Memoria",
  "Lo que te perdiste",
  "Pendientes",
  "Agentes",
  "Alarmas",
  "Métricas",
  "Conexiones",
  "Configuración",
];

function seedSignals(box: FakeBox) {
  seedSignal(box, { kind: "payment", who: "Mamá", summary: "Te pide los $500 del gas" });
  seedSignal(box, { kind: "question", who: "Mamá", summary: "¿Vienes el domingo a comer?" });
}

function seedBusinessSetUp(box: FakeBox) {
  box.state.useCase = "business";
  box.state.businessSetupComplete = false;
  box.state.workspace.persona_type = "business";
  seedBusinessDemo(box);
}

const signal = (page: Page, summary: string) => page.getByRole("article", { name: summary });
const gasSignal = (page: Page) => signal(page, "Te pide los $500 del gas");
const folderButton = (page: Page, name: string) =>
  page.getByRole("button", { name: new RegExp(`^${name}( |$)`) }).first();
const openCloud = async (page: Page, design: Design) => {
  await openTab(page, design, design === "v3" ? /^Mi Nube/ : /^Mis Archivos/);
  await expect(folderButton(page, "Documentos")).toBeVisible();
};

function seedNotes(box: FakeBox) {
  for (const title of ["Leche", "Pan", "Café"]) seedItem(box, ANA, { kind: "note", title });
}

/** The box deletes a note on its own and tells the window, as another device's change would. */
async function deleteOnTheBox(title: string) {
  const items = organiser(box).items.get(ANA) ?? [];
  organiser(box).items.set(
    ANA,
    items.filter((item) => item.title !== title),
  );
  box.notify({ type: "item_changed" }, ANA);
}

const noteRow = (page: Page, title: string) =>
  page.getByTestId("item-row").filter({ hasText: title });

/** The local day `days` from today, as the month grid's cells carry it. */
function dayAfter(days: number): string {
  const now = new Date();
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + days);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

function seedLists(box: FakeBox) {
  for (const title of ["Súper", "Ferretería"]) seedItem(box, ANA, { kind: "list", title });
}

const listTitle = (page: Page, title: string) =>
  noteRow(page, title).getByRole("button", { name: title, exact: true });

const studio = (page: Page) => page.getByRole("region", { name: "Document Studio" });
const STUDIO_CLOSE = { classic: "Cerrar Document Studio", v3: "Cerrar el Studio" };

/** Asks for a document from the message box; the demo answer opens the studio at its end. */
async function askForDocument(page: Page, design: Design) {
  await openChat(page, design);
  const input = page.getByRole("textbox", { name: "Mensaje" });
  await input.focus();
  await input.fill("escribe un documento sobre el viaje");
  await input.press("Enter");
  // Some 15 KB stream before the studio opens.
  await expect(studio(page)).toBeVisible({ timeout: 20_000 });
}

const eventTitle = (page: Page) =>
  page
    .getByRole("dialog", { name: "Nuevo evento" })
    .getByRole("textbox", { name: "Qué", exact: true });

const WALKS: Walk[] = [
  {
    design: "v3",
    name: "Escape closes the Ctrl+K palette and gives the focus back to where it was",
    open: async (page) => {
      await pressOn(nav(page, "v3").getByRole("button", { name: /^Pendientes/ }), "Control+k");
      await expect(palette(page).getByRole("textbox")).toBeFocused();
    },
    act: (page) => page.keyboard.press("Escape"),
    lands: (page) => nav(page, "v3").getByRole("button", { name: /^Pendientes/ }),
  },
  ...(["Tab", "Shift+Tab"] as const).map((key): Walk => ({
    design: "v3",
    name: `${key} stays inside the Ctrl+K palette`,
    open: async (page) => {
      await page.keyboard.press("Control+k");
      await expect(palette(page).getByRole("textbox")).toBeFocused();
    },
    act: async (page) => {
      await page.keyboard.press(key);
      await page.keyboard.press(key);
    },
    lands: palette,
  })),
  ...V3_TABS.map((label): Walk => ({
    design: "v3",
    name: `the first visit to «${label}» keeps the focus on the navigation or the page`,
    open: async (page) => {
      await nav(page, "v3")
        .getByRole("button", { name: /^Inicio/ })
        .focus();
    },
    act: async (page) => {
      const tab = nav(page, "v3").getByRole("button", { name: new RegExp(`^${label}`) });
      await pressOn(tab);
      await expect(tab).toHaveAttribute("aria-current", "page");
    },
    // A page that starts on its own field (the chat's message box) is a natural place too.
    lands: (page) =>
      nav(page, "v3")
        .or(page.getByRole("main"))
        .or(page.getByRole("textbox", { name: "Mensaje" })),
  })),
  ...(["Listo", "Mañana"] as const).map((action): Walk => ({
    design: "v3",
    name: `«${action}» on a pending item moves the focus to the next one`,
    seed: seedPendings,
    open: async (page) => {
      await openTab(page, "v3", /^Pendientes/);
      await pendingRows(page).getByRole("button", { name: action }).first().focus();
    },
    act: (page) => page.keyboard.press("Enter"),
    lands: (page) => pendingRows(page).locator("li", { hasText: "Llamar a Luis" }),
  })),
  {
    design: "v3",
    name: "the home's silence dialog takes the focus, and Escape gives it back",
    open: async (page) => {
      await pressOn(page.getByRole("button", { name: "Silencio", exact: true }));
      await expectFocusIn(page, page.getByRole("dialog", { name: "Silenciar la caja" }));
    },
    act: (page) => page.keyboard.press("Escape"),
    lands: (page) => page.getByRole("button", { name: "Silencio", exact: true }),
  },
  {
    design: "v3",
    name: "«Esta computadora» takes the focus, and Escape gives it to the account button",
    open: async (page) => {
      await pressOn(page.getByRole("button", { name: /Dueño/ }));
      await pressOn(page.getByRole("menuitem", { name: /^Esta computadora/ }));
      await expectFocusIn(page, page.getByRole("dialog", { name: "Esta computadora" }));
    },
    act: (page) => page.keyboard.press("Escape"),
    lands: (page) => page.getByRole("button", { name: /Dueño/ }),
  },
  {
    design: "v3",
    name: "«Nuevo evento» takes the focus to the new event's first field",
    open: (page) => openTab(page, "v3", /^Calendario/),
    act: (page) => pressOn(page.getByRole("button", { name: "Nuevo evento" }).first()),
    lands: eventTitle,
  },
  {
    design: "v3",
    name: "saving a new event gives the focus back to «Nuevo evento»",
    open: async (page) => {
      await openTab(page, "v3", /^Calendario/);
      await pressOn(page.getByRole("button", { name: "Nuevo evento" }).first());
      await eventTitle(page).fill("Dentista");
    },
    act: async (page) => {
      await page.keyboard.press("Enter");
      await expect(page.getByRole("dialog", { name: "Nuevo evento" })).toBeHidden();
    },
    lands: (page) => page.getByRole("button", { name: "Nuevo evento" }).first(),
  },
  {
    design: "v3",
    name: "deleting a conversation through its card leaves the focus in the conversations",
    open: async (page) => {
      await openChat(page, "v3");
      const input = page.getByRole("textbox", { name: "Mensaje" });
      await input.fill("hola");
      await input.press("Enter");
      const list = page.getByRole("navigation", { name: "Conversaciones" });
      await pressOn(list.getByRole("button", { name: "Opciones de la conversación" }).first());
      await pressOn(page.getByRole("menuitem", { name: "Eliminar" }));
      await expectFocusIn(page, page.getByRole("alertdialog"));
    },
    act: (page) => pressOn(page.getByRole("alertdialog").getByRole("button", { name: "Eliminar" })),
    // The chat goes on in a fresh conversation, which starts on its message box.
    lands: (page) =>
      page
        .getByRole("navigation", { name: "Conversaciones" })
        .or(page.getByRole("textbox", { name: "Mensaje" })),
  },
  {
    design: "v3",
    name: "«Responder» on a missed message takes the focus to its draft",
    seed: seedSignals,
    open: async (page) => {
      await openTab(page, "v3", /^Lo que te perdiste/);
      await gasSignal(page).getByRole("button", { name: "Responder" }).focus();
    },
    act: (page) => page.keyboard.press("Enter"),
    lands: (page) => gasSignal(page).getByRole("textbox", { name: "Borrador" }),
  },
  {
    design: "v3",
    name: "«Mañana» on a missed message moves the focus to the next one",
    seed: seedSignals,
    open: async (page) => {
      await openTab(page, "v3", /^Lo que te perdiste/);
      await gasSignal(page).getByRole("button", { name: "Mañana" }).focus();
    },
    act: (page) => page.keyboard.press("Enter"),
    lands: (page) => signal(page, "¿Vienes el domingo a comer?"),
  },
  ...DESIGNS.flatMap((design): Walk[] => [
    {
      design,
      name: "opening a folder by keyboard keeps the focus in the listing",
      open: (page) => openCloud(page, design),
      act: async (page) => {
        await pressOn(folderButton(page, "Documentos"));
        await expect(folderButton(page, "Recetas")).toBeVisible();
      },
      lands: (page) => page.getByRole("main"),
    },
    {
      design,
      name: "«Subir un nivel» keeps the focus in the listing",
      open: async (page) => {
        await openCloud(page, design);
        await folderButton(page, "Documentos").click();
        await expect(folderButton(page, "Recetas")).toBeVisible();
      },
      act: async (page) => {
        await pressOn(page.getByRole("button", { name: "Subir un nivel" }));
        await expect(folderButton(page, "Imágenes")).toBeVisible();
      },
      lands: (page) => page.getByRole("main"),
    },
    {
      design,
      name: "the business set-up starts on its title, and «Comenzar» on the next step's",
      seed: seedBusinessSetUp,
      shell: false,
      open: async (page) => {
        await expectFocusIn(page, page.getByRole("heading", { name: "Tu asistente en WhatsApp" }));
      },
      act: async (page) => {
        await page.keyboard.press("Tab");
        await page.keyboard.press("Tab");
        await expect(page.getByRole("button", { name: "Comenzar" })).toBeFocused();
        await page.keyboard.press("Enter");
      },
      lands: (page) => page.getByRole("heading", { name: "¿Qué tipo de negocio es?" }),
    },
  ]),
  {
    design: "classic",
    name: "«Guardar» in Mi Negocio keeps the focus on the section's button",
    seed: (box) => {
      seedBusinessSetUp(box);
      box.state.businessSetupComplete = true;
    },
    open: async (page) => {
      await openTab(page, "classic", /^Mi Negocio/);
      await expect(page.getByLabel("Nombre del negocio")).toHaveValue("La Fonda de Rosa");
    },
    act: async (page) => {
      const general = page.getByRole("region", { name: "Informacion General" });
      await pressOn(general.getByRole("button", { name: "Guardar" }));
      await expect(general.getByRole("button", { name: "Guardado" })).toBeVisible();
      // The button reads «Guardar» again a moment later: the focus must outlive that too.
      await expect(general.getByRole("button", { name: "Guardar" })).toBeVisible({
        timeout: 5_000,
      });
    },
    lands: (page) =>
      page.getByRole("region", { name: "Informacion General" }).getByRole("button", {
        name: "Guardar",
      }),
  },
  {
    design: "classic",
    name: "«Añadir» in Mi Hogar keeps the focus on the button while the search starts",
    seed: (box) => {
      box.state.useCase = "home";
    },
    open: async (page) => {
      await openTab(page, "classic", /^Mi Hogar/);
      await expect(page.getByRole("heading", { name: "Mi Hogar" })).toBeVisible();
    },
    act: async (page) => {
      await pressOn(page.getByRole("button", { name: "Añadir", exact: true }));
      await expect(page.getByRole("button", { name: "Añadir", exact: true })).toBeEnabled();
    },
    lands: (page) => page.getByRole("button", { name: "Añadir", exact: true }),
  },
  ...(
    [
      ["Enter", "Foco del comedor"],
      ["Escape", "Foco de la sala"],
    ] as const
  ).map(([key, named]): Walk => ({
    design: "classic",
    name: `renaming a Mi Hogar device by keyboard, closed with ${key}, goes back to its name`,
    seed: (box) => {
      box.state.useCase = "home";
    },
    open: async (page) => {
      await openTab(page, "classic", /^Mi Hogar/);
      const card = page.getByRole("article", { name: "Foco de la sala" });
      await pressOn(card.getByTitle("Click para renombrar"));
      await expect(card.getByLabel("Nombre")).toBeFocused();
      await page.keyboard.type("Foco del comedor");
    },
    act: (page) => page.keyboard.press(key),
    lands: (page) => page.getByRole("article", { name: named }).getByTitle("Click para renombrar"),
  })),
  {
    design: "classic",
    name: "the studio opening beside the chat leaves the focus in the chat or the studio",
    open: (page) => openChat(page, "classic"),
    act: (page) => askForDocument(page, "classic"),
    lands: (page) => page.getByRole("main"),
  },
  ...DESIGNS.map((design): Walk => ({
    design,
    name: "closing the studio by keyboard leaves the focus in the chat",
    open: (page) => askForDocument(page, design),
    act: async (page) => {
      await pressOn(page.getByRole("button", { name: STUDIO_CLOSE[design] }));
      await expect(studio(page)).toBeHidden();
    },
    lands: (page) =>
      page.getByRole("main").or(page.getByRole("navigation", { name: "Conversaciones" })),
  })),
  {
    design: "v3",
    name: "«Activar» for the two-step sign-in takes the focus to the code's field",
    open: async (page) => {
      await openTab(page, "v3", /^Configuración/);
      await page
        .getByRole("button", { name: /^Seguridad/ })
        .first()
        .click();
    },
    act: (page) => pressOn(page.getByRole("button", { name: "Activar", exact: true })),
    lands: (page) => page.getByRole("textbox", { name: /Código de 6 dígitos/ }),
  },
  {
    design: "v3",
    name: "«Agregar número» keeps the focus in the WhatsApp tab",
    seed: (box) => void seedNumber(box, { name: "Mi celular", status: "connected" }),
    open: async (page) => {
      await openTab(page, "v3", /^Conexiones/);
      await page.getByRole("tab", { name: /WhatsApp/ }).click();
    },
    act: (page) => pressOn(page.getByRole("button", { name: "Agregar número" })),
    lands: (page) => page.getByRole("main"),
  },
  {
    design: "classic",
    name: "«Generar Codigo QR» keeps the focus by the code",
    open: async (page) => {
      await openTab(page, "classic", /^Mi Equipo/);
      await page
        .getByRole("navigation", { name: "Secciones de Mi Equipo" })
        .getByRole("button", { name: /^Vincular/ })
        .click();
    },
    act: (page) => pressOn(page.getByRole("button", { name: "Generar Codigo QR" })),
    lands: (page) => page.getByRole("main"),
  },
  ...(
    [
      ["v3", seedAgentsV3Demo, /^Agentes/, "Resumen de gastos"],
      ["classic", seedClassicDemo, /^Agentes Locales/, "Resumen matutino"],
    ] as const
  ).map(([design, seed, tab, agent]): Walk => ({
    design,
    name: "opening an agent by keyboard keeps the focus on its page",
    seed,
    open: async (page) => {
      await openTab(page, design, tab);
      await page
        .getByRole("button", { name: new RegExp(agent) })
        .first()
        .focus();
    },
    act: async (page) => {
      await page.keyboard.press("Enter");
      await expect(page.getByRole("heading", { name: agent }).first()).toBeVisible();
    },
    lands: (page) => page.getByRole("main"),
  })),
  {
    design: "v3",
    name: "the agent's proposal takes the focus when it arrives",
    seed: seedAgentsV3Demo,
    open: async (page) => {
      await openTab(page, "v3", /^Agentes/);
      await page.getByRole("button", { name: "Nuevo agente" }).click();
      await page
        .getByRole("textbox", { name: "Qué quieres que haga" })
        .fill("Cuando llegue una factura, guárdala y anótala");
    },
    act: async (page) => {
      await pressOn(page.getByRole("button", { name: "Armar el agente" }));
      await expect(page.getByText(/^Entendí esto:/)).toBeVisible();
    },
    lands: (page) => page.locator(".ag3-wiz-review"),
  },
  {
    design: "classic",
    name: "«Siguiente» in the agent wizard takes the focus into the next step",
    open: async (page) => {
      await openTab(page, "classic", /^Agentes Locales/);
      await pressOn(page.getByRole("button", { name: "Crear agente" }));
      await page.getByRole("textbox", { name: "Nombre *" }).fill("Resumen");
    },
    act: (page) => pressOn(page.getByRole("button", { name: "Siguiente" })),
    lands: (page) =>
      page.getByRole("region", { name: "Asistente de agente" }).locator("div.rounded-xl.border"),
  },
  {
    design: "classic",
    name: "«Ya lo vi» on a pending item moves the focus to the next one",
    seed: seedPendings,
    open: async (page) => {
      await openTab(page, "classic", /^Pendientes/);
      await page.getByRole("button", { name: "Ya lo vi" }).first().focus();
    },
    act: (page) => page.keyboard.press("Enter"),
    lands: (page) => page.getByRole("main"),
  },
  {
    design: "classic",
    name: "a note the box deletes while its row has the focus hands it to the next note",
    seed: seedNotes,
    open: async (page) => {
      await openTab(page, "classic", /^Mis cosas/);
      await page.getByRole("tab", { name: "Notas" }).click();
      await noteRow(page, "Pan").getByRole("button", { name: "Eliminar Pan" }).focus();
    },
    act: async (page) => {
      await deleteOnTheBox("Pan");
      await expect(noteRow(page, "Pan")).toHaveCount(0);
    },
    lands: (page) => noteRow(page, "Café"),
  },
  ...(["Enter", "Space"] as const).flatMap((key): Walk[] => [
    {
      design: "classic",
      name: `${key} on a list's title in «Mis cosas» opens the list with the focus inside`,
      seed: seedLists,
      open: async (page) => {
        await openTab(page, "classic", /^Mis cosas/);
        await page.getByRole("tab", { name: "Listas" }).click();
        await listTitle(page, "Súper").focus();
      },
      act: (page) => page.keyboard.press(key),
      lands: (page) => page.getByRole("dialog", { name: "Súper" }),
    },
  ]),
  {
    design: "classic",
    name: "Escape closes a list opened by keyboard back onto its title",
    seed: seedLists,
    open: async (page) => {
      await openTab(page, "classic", /^Mis cosas/);
      await page.getByRole("tab", { name: "Listas" }).click();
      await pressOn(listTitle(page, "Súper"));
      await expectFocusIn(page, page.getByRole("dialog", { name: "Súper" }));
    },
    act: (page) => page.keyboard.press("Escape"),
    lands: (page) => listTitle(page, "Súper"),
  },
  ...DESIGNS.map((design): Walk => ({
    design,
    name: "the month is one Tab stop, and the arrows walk a week on and a day back",
    open: async (page) => {
      await openTab(page, design, /^Calendario/);
      const month = page.getByRole("grid", { name: "Mes" });
      await expect(month.locator(`[data-day="${dayAfter(0)}"]`)).toBeVisible();
      await month.locator(`[data-day="${dayAfter(0)}"]`).focus();
      // One Tab stop: the next Tab leaves the month, and Shift+Tab comes back to the same day.
      await page.keyboard.press("Tab");
      await expect(month.locator(":focus")).toHaveCount(0);
      await page.keyboard.press("Shift+Tab");
      await expect(month.locator(`[data-day="${dayAfter(0)}"]`)).toBeFocused();
    },
    act: async (page) => {
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowLeft");
    },
    lands: (page) => page.locator(`[role="grid"] [data-day="${dayAfter(6)}"]`),
  })),
  {
    design: "classic",
    name: "switching an alarm keeps the focus on its switch",
    seed: seedAlarms,
    open: async (page) => {
      await openTab(page, "classic", /^Alarmas/);
      await alarmRow(page, "Despertar").getByRole("switch").focus();
    },
    act: (page) => page.keyboard.press("Enter"),
    lands: (page) => alarmRow(page, "Despertar").getByRole("switch"),
  },
  {
    design: "classic",
    name: "«Eliminar» on an alarm moves the focus to the next alarm",
    seed: seedAlarms,
    open: async (page) => {
      await openTab(page, "classic", /^Alarmas/);
      await alarmRow(page, "Despertar").getByRole("button", { name: "Eliminar" }).focus();
    },
    act: (page) => page.keyboard.press("Enter"),
    lands: (page) => alarmRow(page, "Regar"),
  },
  {
    design: "classic",
    name: "the chat's notifications panel takes the focus and keeps Tab inside",
    open: async (page) => {
      await openChat(page, "classic");
      await pressOn(page.getByRole("button", { name: "Notificaciones" }));
      await expectFocusIn(page, page.getByRole("dialog", { name: "Notificaciones" }));
    },
    act: async (page) => {
      for (let i = 0; i < 3; i += 1) await page.keyboard.press("Tab");
    },
    lands: (page) => page.getByRole("dialog", { name: "Notificaciones" }),
  },
  {
    design: "classic",
    name: "Escape closes the chat's notifications panel back onto its button",
    open: async (page) => {
      await openChat(page, "classic");
      await pressOn(page.getByRole("button", { name: "Notificaciones" }));
      await expectFocusIn(page, page.getByRole("dialog", { name: "Notificaciones" }));
    },
    act: (page) => page.keyboard.press("Escape"),
    lands: (page) => page.getByRole("button", { name: "Notificaciones" }),
  },
  {
    design: "classic",
    name: "the silent-mode choices take the focus, and Escape gives it back",
    open: async (page) => {
      await pressOn(page.getByRole("button", { name: "Activar modo silencio" }));
      await expectFocusIn(page, page.getByRole("dialog", { name: "Modo silencio total" }));
    },
    act: (page) => page.keyboard.press("Escape"),
    lands: (page) => page.getByRole("button", { name: "Activar modo silencio" }),
  },
];

// The dialogs that come up on their own (a ringing alarm, the agent asking before it acts) or from
// the account: each takes the focus on its first answer, keeps Tab inside, and Escape closes it back
// onto what had the focus before.
const socketOpen = () =>
  expect
    .poll(() => box.sockets().filter((s) => s.open && s.profileId === ANA).length)
    .toBeGreaterThan(0);

/** Puts the focus on the message box, then has the box ring an alarm due now; its card takes it. */
async function ringOverChat(page: Page, design: Design) {
  await openChat(page, design);
  await socketOpen();
  await pressOn(page.getByRole("textbox", { name: "Mensaje" }), "a");
  seedAlarm(box, ANA, {
    label: "Sacar al perro",
    scheduled_at: new Date(box.clock.now() - 60_000).toISOString(),
  });
  expect(ringDueAlarms(box)).toHaveLength(1);
  await expectFocusIn(page, alarmCard(page));
}

const alarmCard = (page: Page) => page.getByRole("alertdialog", { name: "Alarma" });

const AGENT_QUESTION = {
  classic: "Permiso requerido",
  v3: "Velmora quiere abrir un enlace",
};
const agentQuestion = (page: Page, design: Design) =>
  page.getByRole("alertdialog", { name: AGENT_QUESTION[design] });

/** Puts the focus on the message box, then has the agent ask before opening a link; it takes it. */
async function askOverChat(page: Page, design: Design) {
  await openChat(page, design);
  await socketOpen();
  await pressOn(page.getByRole("textbox", { name: "Mensaje" }), "a");
  box.notify(
    {
      type: "action_command",
      command: {
        id: `focus-${design}`,
        verb: "open_url",
        args: { url: "https://example.com/" },
        origin: { channel: "telegram" },
        said: "abre",
      },
    },
    ANA,
  );
  await expectFocusIn(page, agentQuestion(page, design));
}

const messageBox = (page: Page) => page.getByRole("textbox", { name: "Mensaje" });
const switchOpener = (page: Page) => page.getByTitle("Cambiar de perfil");
const switchDialog = (page: Page) => page.getByRole("dialog", { name: "Cambiar perfil" });
async function openSwitch(page: Page) {
  await pressOn(switchOpener(page));
  await expectFocusIn(page, switchDialog(page));
}

/** Attaches a small text file on the classic home and opens it from its chip by keyboard. */
async function previewAttachment(page: Page) {
  await page
    .locator('input[type="file"]')
    .first()
    .setInputFiles({
      name: "nota.txt",
      mimeType: "text/plain",
      buffer: Buffer.from("Comprar pan"),
    });
  await pressOn(attachmentChip(page));
  await expectFocusIn(page, page.getByRole("dialog", { name: "nota.txt" }));
}
const attachmentChip = (page: Page) =>
  page.getByRole("list", { name: "Adjuntos" }).getByRole("button", { name: "nota.txt" });

const SCOPE_WALKS: Walk[] = [
  {
    design: "classic",
    name: "Escape closes the attachment preview back onto the file's chip",
    open: previewAttachment,
    act: (page) => page.keyboard.press("Escape"),
    lands: attachmentChip,
  },
  ...DESIGNS.flatMap((design): Walk[] => [
    {
      design,
      name: "a ringing alarm takes the focus from the message box to «Posponer»",
      open: () => Promise.resolve(),
      act: (page) => ringOverChat(page, design),
      lands: (page) => alarmCard(page).getByRole("button", { name: /^Posponer/ }),
    },
    {
      design,
      name: "Tab stays inside the alarm card",
      open: (page) => ringOverChat(page, design),
      act: async (page) => {
        for (let i = 0; i < 4; i += 1) await page.keyboard.press("Tab");
      },
      lands: alarmCard,
    },
    {
      design,
      name: "Escape closes the alarm card back onto the message box",
      open: (page) => ringOverChat(page, design),
      act: (page) => page.keyboard.press("Escape"),
      lands: messageBox,
    },
    {
      design,
      name: "the agent's question takes the focus on «No»",
      open: () => Promise.resolve(),
      act: (page) => askOverChat(page, design),
      lands: (page) => agentQuestion(page, design).getByRole("button", { name: "No", exact: true }),
    },
    {
      design,
      name: "«No» to the agent's question gives the focus back to the message box",
      open: (page) => askOverChat(page, design),
      act: (page) => page.keyboard.press("Enter"),
      lands: messageBox,
    },
  ]),
  {
    design: "v3",
    name: "Escape refuses the agent's question and gives the focus back to the message box",
    open: (page) => askOverChat(page, "v3"),
    act: (page) => page.keyboard.press("Escape"),
    lands: messageBox,
  },
  {
    design: "classic",
    name: "the profile switch takes the focus and keeps Tab inside",
    open: openSwitch,
    act: async (page) => {
      for (let i = 0; i < 4; i += 1) await page.keyboard.press("Shift+Tab");
    },
    lands: switchDialog,
  },
  {
    design: "classic",
    name: "Escape closes the profile switch back onto its button",
    open: openSwitch,
    act: (page) => page.keyboard.press("Escape"),
    lands: switchOpener,
  },
];

for (const walk of [...WALKS, ...SCOPE_WALKS]) {
  test(`${walk.design}: ${walk.name}`, async ({ context, host }) => {
    walk.seed?.(box);
    await storeSignedIn(context, box, walk.design === "v3" ? { ui_v3: "1" } : {});
    const page = await host.openWindow("main", APP_PAGE);
    if (walk.shell !== false) await expect(nav(page, walk.design)).toBeVisible();
    await walk.open(page);
    await walk.act(page);
    await expectFocusIn(page, walk.lands(page));
  });
}
