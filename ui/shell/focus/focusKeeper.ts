// When the element that holds the keyboard focus leaves the page (its row deleted, its button
// swapped for a spinner, its step replaced by the next), the browser hands the focus to the body
// and the next Tab starts again from the top of the window. The keeper remembers where that element
// sat and moves the focus to the nearest control there: what took its place, the next row, the
// one before, then outwards; a control marked `data-focus-key` is followed to where the same key is
// drawn again. It also keeps the stack of open modal scopes: Tab goes round inside
// the top one, Escape closes it, and its closing gives the focus back to what opened it.
import {
  canTakeFocus,
  firstTarget,
  focusTargets,
  nearestTarget,
  type FocusPlace,
} from "./focusPlaces";

/** An open modal part of the page: its element, who opened it and how Escape closes it. */
export interface FocusScope {
  element: HTMLElement;
  opener: HTMLElement | null;
  /** Closes the scope on Escape; false when it leaves Escape to the page. */
  onEscape?: () => boolean;
}

export interface FocusKeeper {
  /** Focuses `el`, or the control nearest to where it sat when it is gone or cannot take it. */
  focusNear(el: HTMLElement | null): boolean;
  /** Makes `scope` the top modal scope until the returned function is called. */
  enterScope(scope: FocusScope): () => void;
  /** The top modal scope's element, or null. */
  topScope(): HTMLElement | null;
  /** The element that last held the focus, even when it has left the page since. */
  lastFocused(): HTMLElement | null;
  dispose(): void;
}

// A page that hides the focused control while it loads (a suspended tab) shows it again shortly;
// it is waited for this long before the focus moves on.
const HIDDEN_WAIT_MS = 400;
const HIDDEN_POLL_MS = 50;

/** True when nothing holds the focus: the body, no element, or an element that left the page. */
export function focusIsFree(doc: Document = document): boolean {
  const active = doc.activeElement;
  return active === null || active === doc.body || !active.isConnected;
}

const ancestorsOf = (el: Node): Node[] => {
  const chain: Node[] = [];
  for (let node: Node | null = el; node; node = node.parentNode) chain.push(node);
  return chain;
};

export function createFocusKeeper(doc: Document = document): FocusKeeper {
  const view = doc.defaultView ?? window;
  // The focused element and the elements scopes will give the focus back to, each with the
  // ancestors it had when it was last seen on the page.
  const tracked = new Map<HTMLElement, Node[]>();
  const places = new WeakMap<HTMLElement, FocusPlace>();
  const scopes: (FocusScope & { left: boolean })[] = [];
  let last: HTMLElement | null = null;
  let repair: number | null = null;

  const track = (el: HTMLElement) => tracked.set(el, ancestorsOf(el));
  const untrack = (el: HTMLElement | null) => {
    if (el && el !== last && !scopes.some((s) => s.opener === el)) tracked.delete(el);
  };

  const searchRoot = (): HTMLElement => scopes[scopes.length - 1]?.element ?? doc.body;

  const nearTo = (el: HTMLElement): HTMLElement | null => {
    const root = searchRoot();
    if (!root.isConnected) return null;
    // A control drawn again elsewhere (a switched alarm moving to the other list) is followed.
    const key = el.dataset.focusKey;
    const again = key
      ? [...root.querySelectorAll<HTMLElement>("[data-focus-key]")].find(
          (other) => other !== el && other.dataset.focusKey === key && canTakeFocus(other),
        )
      : undefined;
    if (again) return again;
    const place: FocusPlace | null = el.isConnected
      ? { parent: el.parentNode ?? root, after: el }
      : (() => {
          const kept = places.get(el);
          if (kept?.parent.isConnected) return kept;
          // Removed with a part of the page that left later: start from what is still there.
          const chain = tracked.get(el) ?? [];
          const still = chain.find((node) => node.isConnected);
          return still ? { parent: still, after: null } : null;
        })();
    const inRoot = place && (place.parent === root || root.contains(place.parent));
    return inRoot ? nearestTarget(place, root) : firstTarget(root);
  };

  const moveNear = (el: HTMLElement | null): boolean => {
    if (el && canTakeFocus(el)) {
      el.focus();
      return true;
    }
    const target = el ? nearTo(el) : firstTarget(searchRoot());
    target?.focus();
    return !!target && doc.activeElement === target;
  };

  const focusNear = (el: HTMLElement | null): boolean => {
    if (el?.isConnected && !canTakeFocus(el) && focusIsFree(doc)) {
      // Disabled or hidden for a moment (busy, a suspended page): wait for it to come back.
      last = el;
      track(el);
      repairSoon(HIDDEN_POLL_MS);
      return false;
    }
    return moveNear(el);
  };

  const leave = (scope: (typeof scopes)[number]) => {
    if (scope.left) return;
    scope.left = true;
    const index = scopes.indexOf(scope);
    if (index >= 0) scopes.splice(index, 1);
    const active = doc.activeElement;
    const stillInside = active && scope.element.contains(active) && scope.element.isConnected;
    if (focusIsFree(doc) || stillInside) focusNear(scope.opener);
    untrack(scope.opener);
  };

  function repairSoon(waited = 0) {
    if (repair !== null) view.clearTimeout(repair);
    repair = view.setTimeout(
      () => {
        repair = null;
        const lost = last;
        if (!focusIsFree(doc) || !lost) return;
        if (lost.isConnected && canTakeFocus(lost)) {
          // Back after a wait; at once, the focus left it for the page's background (a click).
          if (waited > 0) lost.focus();
          return;
        }
        if (lost.isConnected && waited < HIDDEN_WAIT_MS) repairSoon(waited + HIDDEN_POLL_MS);
        else moveNear(lost);
      },
      waited === 0 ? 0 : HIDDEN_POLL_MS,
    );
  }

  const onFocusIn = (event: FocusEvent) => {
    const el = event.target;
    if (!(el instanceof HTMLElement) || el === doc.body) return;
    const before = last;
    last = el;
    track(el);
    untrack(before);
  };

  const onFocusOut = (event: FocusEvent) => {
    if (event.relatedTarget === null) repairSoon();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const top = scopes[scopes.length - 1];
    if (!top || event.defaultPrevented) return;
    if (event.key === "Escape") {
      if (!top.onEscape?.()) return;
      // Only the top scope closes: the page or dialog beneath must not hear the same press.
      event.preventDefault();
      event.stopImmediatePropagation();
    } else if (event.key === "Tab" && !event.altKey && !event.ctrlKey && !event.metaKey) {
      const items = focusTargets(top.element).filter((el) => el.tabIndex >= 0);
      const active = doc.activeElement as HTMLElement | null;
      const at = active ? items.indexOf(active) : -1;
      const edge = event.shiftKey ? 0 : items.length - 1;
      if (at >= 0 && at !== edge) return;
      event.preventDefault();
      const next = event.shiftKey ? items[items.length - 1] : items[0];
      (next ?? top.element).focus();
    }
  };

  const observer = new MutationObserver((records) => {
    for (const record of records) {
      for (const removed of record.removedNodes) {
        for (const el of tracked.keys()) {
          if (removed === el || removed.contains(el))
            places.set(el, { parent: record.target, after: record.previousSibling });
        }
      }
    }
    for (const scope of [...scopes].reverse()) if (!scope.element.isConnected) leave(scope);
    if (last && !last.isConnected && focusIsFree(doc)) repairSoon();
  });
  observer.observe(doc.body, { childList: true, subtree: true });
  doc.addEventListener("focusin", onFocusIn);
  doc.addEventListener("focusout", onFocusOut);
  doc.addEventListener("keydown", onKeyDown);

  return {
    focusNear,
    enterScope(scope) {
      const entry = { ...scope, left: false };
      if (scope.opener) track(scope.opener);
      scopes.push(entry);
      return () => leave(entry);
    },
    topScope: () => scopes[scopes.length - 1]?.element ?? null,
    lastFocused: () => last,
    dispose() {
      observer.disconnect();
      doc.removeEventListener("focusin", onFocusIn);
      doc.removeEventListener("focusout", onFocusOut);
      doc.removeEventListener("keydown", onKeyDown);
      if (repair !== null) view.clearTimeout(repair);
    },
  };
}

let shared: FocusKeeper | null = null;

/** The main window's one keeper, started on first use. */
export function focusKeeper(): FocusKeeper {
  shared ??= createFocusKeeper(document);
  return shared;
}
