// Scrolling a long list's scroller from a test: the element that scrolls it is the nearest one
// that may scroll and overflows (a box marked to scroll that only grows does not count).
import type { Locator } from "@playwright/test";

/**
 * Scrolls the list `inList` sits in: to a fraction of its height, to its end ("end": asked for
 * until it stays put, as rows measured on the way change the height), or to its end one screen a
 * frame ("screens", as a reader paging down does).
 */
export async function scrollList(inList: Locator, to: number | "end" | "screens") {
  await inList.evaluate(async (el, where) => {
    const scrolls = (e: Element) =>
      /(auto|scroll)/.test(getComputedStyle(e).overflowY) && e.scrollHeight > e.clientHeight;
    let at = el.parentElement;
    while (at && !scrolls(at)) at = at.parentElement;
    const scroller = at ?? document.documentElement;
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    if (typeof where === "number") {
      scroller.scrollTop = scroller.scrollHeight * where;
      return;
    }
    for (let steps = 0, last = -1; steps < 5000 && scroller.scrollTop !== last; steps += 1) {
      last = scroller.scrollTop;
      if (where === "end") scroller.scrollTop = scroller.scrollHeight;
      else scroller.scrollTop += scroller.clientHeight;
      await frame();
      if (where === "end") await frame();
    }
  }, to);
}
