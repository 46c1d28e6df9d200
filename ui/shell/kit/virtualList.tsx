// A list that draws only the rows on and near the screen once it is long, inside whatever scrolls
// it (the page's main area, a panel, or the window), in a list or a grid form.
import {
  defaultRangeExtractor,
  measureElement,
  observeElementRect,
  useVirtualizer,
  useWindowVirtualizer,
  type Virtualizer,
} from "@tanstack/react-virtual";
import {
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type FocusEvent,
  type HTMLAttributes,
  type ReactNode,
  type Ref,
} from "react";
import { gridColumnCount, placeSlots, rowOfItem, type Slot } from "./virtualRows";

/**
 * Below this many items every row is drawn: a short list costs little, and a page of plain rows
 * lets the browser's find and the screen reader see all of them.
 */
export const VIRTUAL_FROM = 60;

type Scroller = Element | Window;

const HOLD_MS = 1_000;

/**
 * The element that scrolls the list: the nearest one that may scroll and is held to a height. A
 * box marked to scroll that grows with its content never scrolls, and drawing every row for it
 * would defeat the window.
 */
function scrollerOf(el: Element | null): Scroller {
  for (let at = el?.parentElement ?? null; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if (overflow !== "auto" && overflow !== "scroll" && overflow !== "overlay") continue;
    if (at.scrollHeight > at.clientHeight || at.clientHeight <= window.innerHeight) return at;
  }
  return window;
}

function scrollTopOf(scroller: Scroller | null) {
  if (!scroller) return 0;
  return scroller instanceof Element ? scroller.scrollTop : scroller.scrollY;
}

/** Where the list's top sits in its scroller's content, so rows are placed against the list. */
function marginIn(scroller: Scroller, el: Element) {
  const top = el.getBoundingClientRect().top;
  if (scroller instanceof Element)
    return top - scroller.getBoundingClientRect().top + scroller.scrollTop;
  return top + scroller.scrollY;
}

/** Where the scroller's view starts on screen. */
function viewTopOf(scroller: Scroller) {
  return scroller instanceof Element ? scroller.getBoundingClientRect().top : 0;
}

/** The first row that ends below `offset`, by halves: rows lie in order of their place. */
function firstRowBelow<R extends { end: number }>(rows: readonly R[], offset: number) {
  let low = 0;
  let high = rows.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (rows[mid].end > offset) high = mid;
    else low = mid + 1;
  }
  return rows[low];
}

// A scroller not laid out yet (a panel still opening, a page without layout) has no height; one
// window's height of rows is drawn until it has one, rather than none.
const observeRectOrWindow = (
  instance: Virtualizer<Element, HTMLElement>,
  cb: (rect: { width: number; height: number }) => void,
) =>
  observeElementRect(instance, (rect) =>
    cb(rect.height > 0 ? rect : { width: rect.width, height: window.innerHeight }),
  );

/**
 * The rows to draw. A list wholly more than a screen away from the view (one of several lists in
 * one scroller, such as a page of sections) draws none but the focused row and its neighbours: the
 * virtualizer alone would still draw its first or last few rows, for every such list.
 */
function rowsInView(
  virtualizer: Pick<
    Virtualizer<Element, HTMLElement>,
    "getVirtualItems" | "getTotalSize" | "scrollRect" | "scrollOffset"
  >,
  margin: number,
  focusedRow: number,
) {
  const rows = virtualizer.getVirtualItems();
  const view = virtualizer.scrollRect?.height ?? 0;
  const offset = virtualizer.scrollOffset ?? 0;
  const end = margin + virtualizer.getTotalSize();
  if (view <= 0 || (offset + 2 * view >= margin && offset - view <= end)) return rows;
  return rows.filter((row) => focusedRow >= 0 && Math.abs(row.index - focusedRow) <= 2);
}

export interface VirtualRowsOptions {
  /** How many items; in the grid form they fill rows of as many columns as the CSS grid shows. */
  count: number;
  /** A stable key per item: measured heights, focus and the reading place follow it. */
  keyOf(index: number): string;
  /** A row's height before it is measured, in pixels (the row's gap not included). */
  estimateSize: number;
  /** The space between rows, as the container's CSS leaves it (`gap`, `space-y`). */
  gap?: number;
  /** Rows read their columns from the container's `grid-template-columns`. */
  grid?: boolean;
  overscan?: number;
  /** Draw every row up to this many items. */
  virtualFrom?: number;
}

/** What a page draws for one item: spread `props` on the item's own element. */
export interface VirtualItem {
  index: number;
  key: string;
  props: {
    ref?: (node: HTMLElement | null) => void;
    "data-index"?: number;
    "data-vkey": string;
    "aria-posinset": number;
    "aria-setsize": number;
  };
}

export type VirtualSlot =
  { kind: "items"; items: VirtualItem[] } | { kind: "gap"; key: string; style: CSSProperties };

/**
 * The rows to draw for a long list, placed in its scroller. The container takes `containerRef`,
 * `containerStyle` and `onFocus`/`onBlur`; `slots` are drawn in order, gaps as empty elements that
 * span the grid. A focused row is kept drawn while it has the focus, and rows added above keep
 * what the reader was looking at in place.
 */
export function useVirtualRows(options: VirtualRowsOptions) {
  const { count, keyOf, estimateSize, gap = 0, grid = false, overscan = 6 } = options;
  const virtual = count > (options.virtualFrom ?? VIRTUAL_FROM);
  const containerRef = useRef<HTMLElement | null>(null);
  const [scroller, setScroller] = useState<Scroller | null>(null);
  const [margin, setMargin] = useState(0);
  const [columns, setColumns] = useState(1);
  const [focusedKey, setFocusedKey] = useState<string | null>(null);
  const pendingFocus = useRef<{ key: string; selector?: string } | null>(null);
  const held = useRef<{ key: string; into: number; at: number } | null>(null);
  const [, setFocusTick] = useState(0);
  // What the first row measured: the rows not measured yet are taken to be as tall, so a list of
  // like rows measures each new row as what it was thought to be. Every row that turns out other
  // than thought makes the virtualizer copy all it has measured, which grows with the list.
  const learned = useRef<number | null>(null);
  // A list that empties (another folder, another conversation) learns again from its next rows.
  if (count === 0) learned.current = null;
  const lastOffset = useRef<number | undefined>(undefined);

  // Where each key stands, built once for a list and only when a key is looked up.
  const keyIndex = useRef<{
    keyOf: (index: number) => string;
    count: number;
    map: Map<string, number>;
  } | null>(null);
  const indexOfKey = (key: string) => {
    let known = keyIndex.current;
    if (!known || known.keyOf !== keyOf || known.count !== count) {
      const map = new Map<string, number>();
      for (let i = 0; i < count; i += 1) map.set(keyOf(i), i);
      known = { keyOf, count, map };
      keyIndex.current = known;
    }
    return known.map.get(key) ?? -1;
  };

  const empty = count === 0;
  const cols = grid ? columns : 1;
  const rowCount = Math.ceil(count / cols);
  const keyOfRow = useCallback((row: number) => keyOf(row * cols), [keyOf, cols]);
  const focusedIndex = focusedKey === null ? -1 : indexOfKey(focusedKey);
  const focusedRow = focusedIndex < 0 ? -1 : rowOfItem(focusedIndex, cols);

  const common = {
    count: rowCount,
    estimateSize: () => learned.current ?? estimateSize,
    getItemKey: keyOfRow,
    gap,
    overscan,
    scrollMargin: margin,
    initialRect: { width: 0, height: typeof window === "undefined" ? 0 : window.innerHeight },
    initialOffset: () => scrollTopOf(scroller),
    // The focused row and two on each side of it stay drawn, so Tab and Shift+Tab always find
    // the next row in the page even before a scroll has moved the window.
    rangeExtractor: (range: Parameters<typeof defaultRangeExtractor>[0]) => {
      const rows = defaultRangeExtractor(range);
      if (focusedRow < 0) return rows;
      const near = [-2, -1, 0, 1, 2]
        .map((d) => focusedRow + d)
        .filter((r) => r >= 0 && r < range.count && !rows.includes(r));
      return near.length === 0 ? rows : [...rows, ...near].sort((a, b) => a - b);
    },
  };
  // A row not laid out (hidden, or no layout at all) keeps its estimate: taken as 0 px it would
  // pull every row after it into the window. Nothing lies above the first row, so what it measures
  // can stand for the rows not drawn yet without moving anything on screen.
  const sizeOf = (
    el: HTMLElement,
    entry: ResizeObserverEntry | undefined,
    instance: Virtualizer<Element, HTMLElement> | Virtualizer<Window, HTMLElement>,
  ) => {
    const size = measureElement(el, entry, instance);
    if (size > 0 && learned.current === null && el.getAttribute("data-index") === "0")
      learned.current = size;
    return size || estimateSize;
  };
  const inElement = useVirtualizer<Element, HTMLElement>({
    ...common,
    enabled: virtual && scroller instanceof Element,
    observeElementRect: observeRectOrWindow,
    measureElement: sizeOf,
    getScrollElement: () => (scroller instanceof Element ? scroller : null),
  });
  const onWindow = useWindowVirtualizer<HTMLElement>({
    ...common,
    enabled: virtual && scroller === window,
    measureElement: sizeOf,
  });
  const virtualizer = scroller === window ? onWindow : inElement;
  // A row wholly above the view that turns out taller or shorter than thought moves what the
  // reader sees by as much; the view follows it from where the scroller really is (the
  // virtualizer's own reading lags a scroll behind), and not while a held place is still to be
  // put back, as that puts the row back from the screen itself.
  const followResize = (item: { end: number }, delta: number) => {
    if (!scroller || held.current) return false;
    if (item.end <= scrollTopOf(scroller)) {
      if (scroller instanceof Element) scroller.scrollTop += delta;
      else scroller.scrollBy(0, delta);
    }
    return false;
  };
  inElement.shouldAdjustScrollPositionOnItemSizeChange = followResize;
  onWindow.shouldAdjustScrollPositionOnItemSizeChange = followResize;

  // The scroller, the list's place in it and the grid's columns are read from the layout, after
  // each render and whenever the list's width changes.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- what moves the list is the page around it, which no dependency names
  useLayoutEffect(() => {
    const el = containerRef.current;
    if (!el) return;
    // Found again after each change but a scroll: before its rows are drawn, a box that grows with
    // them looks held. A scroll moves only the rows, and comes every frame.
    const offset = virtualizer.scrollOffset ?? undefined;
    const scrolled = scroller !== null && virtual && offset !== lastOffset.current;
    lastOffset.current = offset;
    const found = scrolled ? scroller : scrollerOf(el);
    if (found !== scroller) setScroller(found);
    const top = Math.round(marginIn(found, el));
    if (top !== margin) setMargin(top);
  });
  useLayoutEffect(() => {
    const el = containerRef.current;
    if (!el || !grid) return;
    const read = () => setColumns(gridColumnCount(getComputedStyle(el).gridTemplateColumns));
    read();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(read);
    observer.observe(el);
    return () => observer.disconnect();
  }, [grid, virtual, empty]);

  // The reading place: the first row on screen and how far into it the view starts. When rows are
  // added or removed above it, the view moves by what changed so the same row stays under the eye.
  const anchor = useRef<{ key: string; index: number; into: number } | null>(null);
  // A place taken from the screen before a change the page knows is coming (a page of older rows
  // put above): it holds even at the list's very top, and across the change from a list drawn
  // whole to one drawn by windows, when no row has been measured yet.
  useLayoutEffect(() => {
    const hold = held.current;
    const index = hold ? indexOfKey(hold.key) : -1;
    if (hold && index >= 0 && scroller) {
      // The row is put back from where the screen shows it; a row not drawn yet is first brought
      // near the view by its estimated place, and put back once it is drawn.
      const el = containerRef.current?.querySelector(`[data-vkey="${CSS.escape(hold.key)}"]`);
      anchor.current = null;
      if (el) {
        held.current = null;
        const move = el.getBoundingClientRect().top - viewTopOf(scroller) + hold.into;
        if (Math.abs(move) >= 0.5) {
          if (scroller instanceof Element) scroller.scrollTop += move;
          else scroller.scrollBy(0, move);
        }
        return;
      }
      const row = virtual ? virtualizer.measurementsCache[rowOfItem(index, cols)] : undefined;
      // A few renders may pass before the scroll brings the row in; a hold is given up after a
      // second rather than pulling the view back later.
      if (row && performance.now() - hold.at < HOLD_MS) {
        virtualizer.scrollToOffset(row.start + hold.into);
        return;
      }
    }
    held.current = null;
    if (!virtual) {
      anchor.current = null;
      return;
    }
    const offset = virtualizer.scrollOffset ?? 0;
    const rows = virtualizer.measurementsCache;
    const was = anchor.current;
    if (was && (was.index >= count || keyOf(was.index) !== was.key)) {
      const index = indexOfKey(was.key);
      const row = index < 0 ? undefined : rows[rowOfItem(index, cols)];
      if (row) {
        anchor.current = { ...was, index };
        virtualizer.scrollToOffset(row.start + was.into);
        return;
      }
    }
    const first = firstRowBelow(rows, offset);
    anchor.current =
      first && offset > margin
        ? { key: keyOf(first.index * cols), index: first.index * cols, into: offset - first.start }
        : null;
  });

  // A row asked to take the focus beyond the drawn window gets it once it is drawn.
  useLayoutEffect(() => {
    const want = pendingFocus.current;
    const el = containerRef.current;
    if (!want || !el) return;
    const row = el.querySelector<HTMLElement>(`[data-vkey="${CSS.escape(want.key)}"]`);
    if (!row) return;
    const target = want.selector ? row.querySelector<HTMLElement>(want.selector) : row;
    pendingFocus.current = null;
    (target ?? row).focus();
  });

  const itemsOfRow = (row: number): VirtualItem[] => {
    const out: VirtualItem[] = [];
    for (let i = row * cols; i < Math.min(count, (row + 1) * cols); i += 1) {
      const key = keyOf(i);
      const first = i === row * cols;
      out.push({
        index: i,
        key,
        props: {
          ...(first && virtual ? { ref: virtualizer.measureElement, "data-index": row } : {}),
          "data-vkey": key,
          "aria-posinset": i + 1,
          "aria-setsize": count,
        },
      });
    }
    return out;
  };

  let slots: Slot<VirtualItem[]>[];
  let containerStyle: CSSProperties | undefined;
  if (!virtual) {
    slots = [
      { kind: "items", items: Array.from({ length: rowCount }, (_, r) => itemsOfRow(r)).flat() },
    ];
    containerStyle = undefined;
  } else {
    // Until its scroller is known the list stands at its estimated height with no rows: a box
    // that grows with its content then already shows as one that does not scroll.
    const placed =
      scroller === null
        ? { top: 0, bottom: rowCount * (estimateSize + gap) - gap, slots: [] }
        : placeSlots(rowsInView(virtualizer, margin, focusedRow), {
            margin,
            gap,
            total: virtualizer.getTotalSize(),
          });
    slots = placed.slots.map((s) =>
      s.kind === "rows"
        ? { kind: "items", items: s.rows.flatMap(itemsOfRow) }
        : { kind: "gap", key: s.key, height: s.height },
    );
    containerStyle = {
      paddingTop: placed.top,
      paddingBottom: placed.bottom,
      overflowAnchor: "none",
    };
  }

  const onFocus = (event: FocusEvent<HTMLElement>) => {
    const row = (event.target as Element).closest("[data-vkey]");
    setFocusedKey(row?.getAttribute("data-vkey") ?? null);
  };
  const onBlur = (event: FocusEvent<HTMLElement>) => {
    const next = event.relatedTarget as Node | null;
    if (!next || !event.currentTarget.contains(next)) setFocusedKey(null);
  };

  /**
   * Takes the first row on screen and how far into it the view starts, so that after the next
   * change the same row stands at the same height.
   */
  const holdPlace = () => {
    const el = containerRef.current;
    // A place still to be put back is the reader's place.
    if (!el || held.current) return;
    const top = viewTopOf(scroller ?? scrollerOf(el));
    for (const row of el.querySelectorAll<HTMLElement>(":scope > [data-vkey]")) {
      const rect = row.getBoundingClientRect();
      if (rect.bottom <= top) continue;
      held.current = {
        key: row.getAttribute("data-vkey") ?? "",
        into: top - rect.top,
        at: performance.now(),
      };
      return;
    }
  };

  /** Scrolls item `index` into view and focuses it (or the element `selector` finds in it). */
  const focusItem = (index: number, selector?: string) => {
    if (index < 0 || index >= count) return;
    pendingFocus.current = { key: keyOf(index), selector };
    if (virtual) virtualizer.scrollToIndex(rowOfItem(index, cols), { align: "auto" });
    setFocusTick((n) => n + 1);
  };

  return {
    virtual,
    containerRef,
    containerStyle,
    onFocus,
    onBlur,
    focusItem,
    holdPlace,
    slots: slots.map((s): VirtualSlot =>
      s.kind === "items"
        ? s
        : { kind: "gap", key: s.key, style: { height: s.height, gridColumn: "1 / -1" } },
    ),
  };
}

type ListTag = "ul" | "ol" | "div";

/** What a page may ask of its list from outside it. */
export interface VirtualListHandle {
  holdPlace(): void;
  focusItem(index: number, selector?: string): void;
}

// A place is made anew at each render of the list; what it says is what counts.
export const samePlace = (a: VirtualItem | undefined, b: VirtualItem | undefined) =>
  a === b ||
  (a !== undefined &&
    b !== undefined &&
    a.key === b.key &&
    a.props.ref === b.props.ref &&
    a.props["data-index"] === b.props["data-index"] &&
    a.props["aria-posinset"] === b.props["aria-posinset"] &&
    a.props["aria-setsize"] === b.props["aria-setsize"]);

/**
 * For `memo`: a row's props are the same when each is the same value and its `place` says the
 * same, so a row redraws only when what it shows changes.
 */
export function samePropsAndPlace<P extends { place?: VirtualItem }>(before: P, after: P) {
  const keys = Object.keys(before) as (keyof P)[];
  if (keys.length !== Object.keys(after).length) return false;
  return keys.every((key) =>
    key === "place" ? samePlace(before.place, after.place) : Object.is(before[key], after[key]),
  );
}

export interface VirtualListProps<T> extends Omit<HTMLAttributes<HTMLElement>, "children"> {
  items: readonly T[];
  itemKey(item: T): string;
  estimateSize: number;
  gap?: number;
  grid?: boolean;
  as?: ListTag;
  virtualFrom?: number;
  /** Told the keys of the items drawn whenever they change, e.g. to read their details. */
  onDrawn?(keys: string[]): void;
  /** Given what the page may ask of the list (hold its place, focus a row). */
  handle?: Ref<VirtualListHandle>;
  /** Draws one item; its root element takes `item.props`. */
  children(entry: T, item: VirtualItem): ReactNode;
}

/**
 * A `ul` (or `ol`, `div`) whose items are drawn only near the screen once the list is long. An
 * empty list draws nothing, so the page shows its own empty text in its place.
 */
export function VirtualList<T>(props: VirtualListProps<T>) {
  const {
    items,
    itemKey,
    estimateSize,
    gap,
    grid,
    as = "ul",
    virtualFrom,
    onDrawn,
    handle,
    children,
    ...rest
  } = props;
  // The key of an item follows the items alone: a new function at each scroll would have the
  // virtualizer place every row of the list again.
  const keyOfItem = useRef(itemKey);
  keyOfItem.current = itemKey;
  const keyOf = useCallback((i: number) => keyOfItem.current(items[i]), [items]);
  const rows = useVirtualRows({
    count: items.length,
    keyOf,
    estimateSize,
    gap,
    grid,
    virtualFrom,
  });
  useImperativeHandle(handle, () => ({ holdPlace: rows.holdPlace, focusItem: rows.focusItem }));
  const drawn = rows.slots.flatMap((s) => (s.kind === "items" ? s.items.map((i) => i.key) : []));
  const drawnKey = drawn.join("\n");
  const told = useRef(onDrawn);
  told.current = onDrawn;
  useEffect(() => {
    told.current?.(drawnKey === "" ? [] : drawnKey.split("\n"));
  }, [drawnKey, onDrawn]);
  if (items.length === 0) return null;
  const Tag = as;
  const Gap = as === "div" ? "div" : "li";
  return (
    <Tag
      {...rest}
      ref={(node: HTMLElement | null) => {
        rows.containerRef.current = node;
      }}
      style={{ ...rest.style, ...rows.containerStyle }}
      onFocus={rows.onFocus}
      onBlur={rows.onBlur}
    >
      {rows.slots.flatMap<ReactNode>((slot) =>
        slot.kind === "gap"
          ? [<Gap key={slot.key} aria-hidden role="presentation" style={slot.style} />]
          : slot.items.map((item) => children(items[item.index], item)),
      )}
    </Tag>
  );
}
