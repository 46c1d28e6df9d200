// Every tab of both designs, at the desktop size and at a small window: no page may draw over the
// navigation or the title bar, so each of their controls still takes the click meant for it; in
// classic, a page scrolled to its end keeps its last row clear of the floating buttons.
import type { Locator, Page } from "@playwright/test";
import { startFakeBox, type FakeBox } from "../../fakebox";
import { voiceControls } from "../../fakebox/routes/voice";
import { storeSignedIn } from "../chat/v3Chat";
import { APP_PAGE, expect, test } from "../fixtures";

let box: FakeBox;

test.beforeEach(async ({ baseURL }) => {
  box = await startFakeBox({ allowedOrigins: [new URL(String(baseURL)).origin] });
  voiceControls(box).rem.status = 404;
});

test.afterEach(async () => {
  await box.stop();
});

/**
 * The controls of the navigation and of the title bar that do not take a click all along their
 * width, each as its label and what lies on top of it instead; then the page's own boxes that reach
 * outside the content area.
 */
function layoutFaults(page: Page, frame: string): Promise<string[]> {
  return page.evaluate((selector) => {
    const name = (el: Element | null) =>
      el
        ? `<${el.tagName.toLowerCase()} class="${String(el.getAttribute("class") ?? "").slice(0, 60)}">`
        : "nothing";
    const found: string[] = [];
    for (const control of document.querySelectorAll<HTMLElement>(selector)) {
      control.scrollIntoView({ block: "nearest" });
      const box = control.getBoundingClientRect();
      // The skip link is clipped away until it has the focus.
      const style = getComputedStyle(control);
      if (style.position === "absolute" && style.clip !== "auto") continue;
      if (box.width < 8 || box.height < 4) continue;
      const y = box.top + box.height / 2;
      for (const x of [box.left + 3, box.left + box.width / 2, box.right - 3]) {
        const hit = document.elementFromPoint(x, y);
        if (hit && (control === hit || control.contains(hit))) continue;
        const label = (control.textContent || control.getAttribute("aria-label") || "").trim();
        found.push(`"${label}" at x=${Math.round(x)} under ${name(hit)}`);
        break;
      }
    }
    // A page may run on below the fold, where its area scrolls; it may not start above it or reach
    // past its sides.
    for (const area of document.querySelectorAll("main")) {
      const bounds = area.getBoundingClientRect();
      for (const root of area.children) {
        const box = root.getBoundingClientRect();
        if (box.width === 0 || box.height === 0) continue;
        if (
          box.left < bounds.left - 1 ||
          box.top < bounds.top - area.scrollTop - 1 ||
          box.right > bounds.right + 1
        )
          found.push(
            `${name(root)} drawn at ${[box.left, box.top, box.width, box.height].map(Math.round).join(",")} outside the content area`,
          );
      }
    }
    return found;
  }, frame);
}

/**
 * The page's controls that the floating buttons cover once every scrolling part of the page has
 * been taken to its end: the last row must stay within reach.
 */
function coveredByFloating(page: Page, floating: string): Promise<string[]> {
  return page.evaluate((selector) => {
    const button = document.querySelector(selector);
    if (!button) return [];
    for (const el of document.querySelectorAll<HTMLElement>("main, main *")) {
      if (el.scrollHeight > el.clientHeight + 1) el.scrollTop = el.scrollHeight;
    }
    const found: string[] = [];
    for (const control of document.querySelectorAll<HTMLElement>(
      "main button, main a[href], main input, main select, main textarea",
    )) {
      const box = control.getBoundingClientRect();
      const x = box.left + box.width / 2;
      const y = box.top + box.height / 2;
      if (box.width === 0 || x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) continue;
      const hit = document.elementFromPoint(x, y);
      if (!hit || !button.contains(hit)) continue;
      const label = control.textContent || control.getAttribute("aria-label") || control.tagName;
      found.push(`"${label.trim().slice(0, 40)}" under the floating button`);
    }
    return found;
  }, floating);
}

/**
 * Labels drawn over each other: the text boxes of every element with text of its own, as much of
 * them as its scrolling and clipping parents let show, that cross another such text box or a
 * control that is neither inside the label nor around it.
 */
async function labelOverlaps(page: Page): Promise<string[]> {
  // A skip link shows over the page only while it has the keyboard's focus, by design, and a
  // field's suggestions float over what follows it while it is focused (the page's arrival focus
  // may have put it there); they fold away a moment after the focus leaves.
  await page.evaluate(() => {
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
  });
  await page.waitForTimeout(300);
  return page.evaluate(() => {
    const CONTROLS = [
      "button, a[href], input, select, textarea",
      "[role=button], [role=switch], [role=tab], [role=checkbox], [role=radio], [role=slider]",
    ].join(", ");
    type Box = { left: number; top: number; right: number; bottom: number };
    const cut = (a: Box, b: Box): Box => ({
      left: Math.max(a.left, b.left),
      top: Math.max(a.top, b.top),
      right: Math.min(a.right, b.right),
      bottom: Math.min(a.bottom, b.bottom),
    });
    const empty = (b: Box) => b.right - b.left < 1 || b.bottom - b.top < 1;
    const screen: Box = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
    const shown = (el: Element) => {
      const style = getComputedStyle(el);
      return style.visibility !== "hidden" && Number(style.opacity) > 0.05;
    };
    // What the element's clipping parents (and itself) leave of a box.
    const visible = (el: Element, box: Box): Box => {
      let left = cut(box, screen);
      for (let at: Element | null = el; at && !empty(left); at = at.parentElement) {
        const style = getComputedStyle(at);
        const clippedAway = /^rect\(0px,? 0px,? 0px,? 0px\)$/.test(style.clip);
        if (!shown(at) || style.display === "none" || clippedAway)
          return { left: 0, top: 0, right: 0, bottom: 0 };
        if (style.overflowX !== "visible" || style.overflowY !== "visible" || style.clip !== "auto")
          left = cut(left, at.getBoundingClientRect());
        if (style.position === "fixed") break;
      }
      return left;
    };
    const name = (el: Element) => {
      const said =
        el.textContent?.trim() || el.getAttribute("aria-label") || el.getAttribute("title");
      return `<${el.tagName.toLowerCase()}> "${(said ?? "").trim().slice(0, 30)}"`;
    };

    const labels: { el: Element; boxes: Box[] }[] = [];
    for (const el of document.body.querySelectorAll("*")) {
      if (el.closest("svg, [aria-hidden=true], script, style")) continue;
      const boxes: Box[] = [];
      for (const node of el.childNodes) {
        if (node.nodeType !== Node.TEXT_NODE || !node.textContent?.trim()) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const rect of range.getClientRects()) {
          const box = visible(el, rect);
          if (!empty(box)) boxes.push(box);
        }
      }
      if (boxes.length > 0) labels.push({ el, boxes });
    }
    const controls = [...document.body.querySelectorAll(CONTROLS)]
      .filter((el) => !el.closest("[aria-hidden=true]"))
      .map((el) => ({ el, boxes: [visible(el, el.getBoundingClientRect())] }))
      .filter(({ boxes }) => !empty(boxes[0]));

    const related = (a: Element, b: Element) => a === b || a.contains(b) || b.contains(a);
    // Glyphs' boxes of neighbouring lines touch; only a real crossing counts.
    const crosses = (a: Box, b: Box) => {
      const both = cut(a, b);
      return both.right - both.left > 2 && both.bottom - both.top > 2;
    };
    const found = new Set<string>();
    // A control that runs out of the card or group that draws around it.
    const drawn = (el: Element) => {
      const style = getComputedStyle(el);
      return style.backgroundColor !== "rgba(0, 0, 0, 0)" || parseFloat(style.borderRightWidth) > 0;
    };
    for (const { el } of controls) {
      let around = el.parentElement;
      while (around && around !== document.body && !drawn(around)) around = around.parentElement;
      if (!around || around === document.body) continue;
      const inner = el.getBoundingClientRect();
      const outer = around.getBoundingClientRect();
      if (inner.right > outer.right + 2 || inner.left < outer.left - 2)
        found.add(`${name(el)} runs out of ${name(around)}`);
    }
    for (const [at, label] of labels.entries()) {
      const others = [...labels.slice(at + 1), ...controls];
      for (const other of others) {
        if (related(label.el, other.el)) continue;
        if (label.boxes.some((a) => other.boxes.some((b) => crosses(a, b))))
          found.add(`${name(label.el)} overlaps ${name(other.el)}`);
      }
    }
    return [...found];
  });
}

/**
 * Layers drawn through a blur filter: where the web view draws without a compositor such a layer
 * is cut to its box, so a glow that should fade out ends in a hard edge.
 */
function blurredLayers(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    [...document.body.querySelectorAll("*")]
      .filter((el) => getComputedStyle(el).filter.includes("blur("))
      .map(
        (el) =>
          `<${el.tagName.toLowerCase()} class="${el.getAttribute("class") ?? ""}"> is blurred`,
      ),
  );
}

/**
 * Labels squeezed narrower than their own words, so that a word breaks over lines: a text drawn on
 * more lines than it has words.
 */
function wordsBroken(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const found: string[] = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent?.trim() ?? "";
      if (text === "" || node.parentElement?.closest("[aria-hidden=true], script, style")) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const lines = new Set(
        [...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)),
      );
      if (lines.size > text.split(/\s+/).length)
        found.push(`"${text.slice(0, 30)}" broken inside its words over ${lines.size} lines`);
    }
    return found;
  });
}

// A page loads its own code on first show, then its data: it is drawn once its area holds something
// and the frames of its opening have run.
async function settle(page: Page) {
  await expect(page.locator("main").first()).not.toBeEmpty();
  await page.waitForTimeout(400);
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => Number.isFinite(a.effect?.getComputedTiming().endTime ?? Infinity))
        .map((a) => a.finished.catch(() => undefined)),
    ),
  );
}

const DESIGNS = [
  {
    design: "classic",
    stored: {},
    controls: 'aside[aria-label="Barra lateral"] button',
    // A narrow window hides the sidebar behind the top bar's menu button.
    narrowControls: "header button",
    floating: "[data-silent]",
    narrowest: [{ width: 780, height: 600 }],
  },
  {
    design: "v3",
    // Its settings open on Personalidad, whose tones are the widest row of choices.
    stored: { ui_v3: "1", v3_config_sec: "personality" },
    controls:
      'nav[aria-label="Navegación"] button, header[data-drag-region], header[data-drag-region] button',
    narrowControls: null,
    floating: null,
    // Just wider than its navigation's rail: the full navigation beside the narrowest pages.
    narrowest: [{ width: 780, height: 600 }],
  },
] as const;

// The desktop size, a small window, and the smallest the main window can be made.
const SIZES = [
  { width: 1280, height: 800 },
  { width: 920, height: 700 },
  { width: 380, height: 600 },
] as const;

for (const { design, stored, controls, narrowControls, floating, narrowest } of DESIGNS) {
  for (const size of [...SIZES, ...narrowest]) {
    test(`${design} at ${size.width}×${size.height}: every tab leaves the navigation and title bar clickable`, async ({
      context,
      host,
    }) => {
      test.setTimeout(120_000);
      await storeSignedIn(context, box, stored);
      const main = await host.openWindow("main", APP_PAGE);
      await main.setViewportSize(size);
      const nav = main.getByRole("navigation", { name: "Navegación" });
      const narrow = narrowControls !== null && size.width <= 768;
      const menu = main.getByRole("button", { name: "Menu" });
      if (narrow) await menu.click();
      const tabs: Locator = nav
        .getByRole("listitem")
        .getByRole("button")
        .filter({ hasNotText: "Ir al contenido" });
      await expect(tabs.first()).toBeVisible();
      const labels = (await tabs.allTextContents()).map((label) => label.trim());
      expect(labels.length).toBeGreaterThan(5);

      const faults: string[] = [];
      for (let index = 0; index < labels.length; index++) {
        const tab = tabs.nth(index);
        if (narrow && index > 0) {
          await menu.click();
          await settle(main);
          // Slid open over a page, the sidebar is on top of everything that page floats.
          for (const fault of await layoutFaults(main, controls))
            faults.push(`menu over ${labels[index - 1]}: ${fault}`);
        }
        // Pressed from inside: a covered tab must be reached to be reported, not end the walk.
        await tab.dispatchEvent("click");
        // A narrow sidebar slides away once a tab is chosen, out of the accessibility tree.
        if (narrow)
          await expect(
            main.locator('aside[aria-label="Barra lateral"] li > button[aria-current="page"]'),
          ).toHaveText(labels[index]);
        else await expect(tab).toHaveAttribute("aria-current", "page");
        await settle(main);
        for (const fault of await layoutFaults(main, narrow ? narrowControls : controls))
          faults.push(`${labels[index]}: ${fault}`);
        for (const fault of await labelOverlaps(main)) faults.push(`${labels[index]}: ${fault}`);
        for (const fault of await blurredLayers(main)) faults.push(`${labels[index]}: ${fault}`);
        for (const fault of await wordsBroken(main)) faults.push(`${labels[index]}: ${fault}`);
        if (floating)
          for (const fault of await coveredByFloating(main, floating))
            faults.push(`${labels[index]}: ${fault}`);
      }
      expect(faults).toEqual([]);
    });
  }
}

test("v3 at 380×600: every settings section keeps its labels whole and apart", async ({
  context,
  host,
}) => {
  test.setTimeout(120_000);
  await storeSignedIn(context, box, { ui_v3: "1", v3_config_sec: "profiles" });
  const main = await host.openWindow("main", APP_PAGE);
  await main.setViewportSize({ width: 380, height: 600 });
  await main
    .getByRole("navigation", { name: "Navegación" })
    .getByRole("button", { name: "Configuración" })
    .click();
  const sections = main.getByRole("navigation", { name: "Secciones" }).getByRole("button");
  await expect(sections.first()).toBeVisible();
  const names = (await sections.allTextContents()).map((name) => name.trim());
  const faults: string[] = [];
  for (const [index, name] of names.entries()) {
    await sections.nth(index).click();
    await settle(main);
    for (const fault of await wordsBroken(main)) faults.push(`${name}: ${fault}`);
    for (const fault of await labelOverlaps(main)) faults.push(`${name}: ${fault}`);
  }
  expect(faults).toEqual([]);
});
