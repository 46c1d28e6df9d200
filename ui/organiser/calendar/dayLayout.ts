// The v3 day column's layout: each event's block at its time, and blocks that overlap on screen
// shared out side by side so that none hides another and every one can be clicked.
import { dayBlock, type CalendarEvent, type DayBlock } from "./events";

export interface PlacedBlock extends DayBlock {
  /** Which of the side-by-side places the block takes, from the left (0). */
  lane: number;
  /** How many places its group of overlapping blocks is split into. */
  lanes: number;
}

export interface PlacedEvent {
  event: CalendarEvent;
  block: PlacedBlock;
}

/**
 * Lays the day's events out by their blocks as drawn (a short event's block is taller than its
 * time, so two events minutes apart can still cover each other). Blocks that overlap, directly or
 * through others, form a group; each takes the leftmost place free at its top and the group is
 * split into as many places as it needed. Blocks that only touch do not overlap.
 */
export function layDay(events: readonly CalendarEvent[]): PlacedEvent[] {
  const drawn = events
    .map((event, order) => ({ event, order, block: dayBlock(event) }))
    // Earlier first; of two at the same place the longer takes the left, then the given order.
    .sort(
      (a, b) => a.block.top - b.block.top || b.block.height - a.block.height || a.order - b.order,
    );

  const placed: PlacedEvent[] = [];
  let group: PlacedEvent[] = [];
  let laneEnds: number[] = [];
  let groupEnd = -Infinity;
  const closeGroup = () => {
    for (const item of group) item.block.lanes = laneEnds.length;
    group = [];
    laneEnds = [];
  };

  for (const { event, block } of drawn) {
    const bottom = block.top + block.height;
    if (block.top >= groupEnd) closeGroup();
    let lane = laneEnds.findIndex((end) => end <= block.top);
    if (lane === -1) lane = laneEnds.push(bottom) - 1;
    else laneEnds[lane] = bottom;
    const item = { event, block: { ...block, lane, lanes: 1 } };
    group.push(item);
    placed.push(item);
    groupEnd = Math.max(groupEnd, bottom);
  }
  closeGroup();
  return placed;
}
