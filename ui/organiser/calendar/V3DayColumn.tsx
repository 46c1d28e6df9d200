import { spokenTime } from "../common/dates";
import { layDay, type PlacedBlock } from "./dayLayout";
import {
  byTime,
  COLUMN_FIRST_HOUR,
  COLUMN_LAST_HOUR,
  COLUMN_PX,
  HOUR_PX,
  longDay,
  nowLineTop,
  typeColour,
  typeLabel,
  type CalendarEvent,
} from "./events";

const HOURS = Array.from(
  { length: COLUMN_LAST_HOUR - COLUMN_FIRST_HOUR + 1 },
  (_, i) => COLUMN_FIRST_HOUR + i,
);

export function dayStatus(loading: boolean, count: number): string {
  if (loading) return "Leyendo tu día…";
  if (count === 0) return "Día libre";
  return `${count} ${count === 1 ? "cosa" : "cosas"} en tu día`;
}

// The column's blocks keep 6 px from either side, and 2 px between blocks side by side.
function laneStyle({ lane, lanes }: PlacedBlock) {
  const share = `(100% - 12px) / ${lanes}`;
  return {
    left: `calc(6px + ${share} * ${lane})`,
    width: lanes > 1 ? `calc(${share} - 2px)` : `calc(${share})`,
  };
}

export interface V3DayColumnProps {
  day: Date;
  events: CalendarEvent[];
  loading: boolean;
  /** The current time when the day is today, else null. */
  now: Date | null;
  onOpen(event: CalendarEvent): void;
}

/** The chosen day from 7:00 to 23:00, each event a block at its time. */
export function V3DayColumn({ day, events, loading, now, onOpen }: V3DayColumnProps) {
  const line = now ? nowLineTop(now) : null;
  return (
    <section className="org-day" aria-label="Tu día">
      <h2 className="org-day-t fd">{longDay(day)}</h2>
      <p className="org-day-s" role="status">
        {dayStatus(loading, events.length)}
      </p>
      <div className="org-col" style={{ height: COLUMN_PX }}>
        {HOURS.map((h) => (
          <div key={h} className="org-hour" style={{ top: (h - COLUMN_FIRST_HOUR) * HOUR_PX }}>
            <span>{h}:00</span>
          </div>
        ))}
        {line !== null && <div className="org-now" style={{ top: line }} aria-hidden />}
        {layDay([...events].sort(byTime)).map(({ event, block }) => {
          const colour = typeColour(event.type);
          return (
            <button
              key={event.id}
              type="button"
              className={`org-block${block.compact ? " compacto" : ""}`}
              style={{
                top: block.top,
                height: block.height,
                ...laneStyle(block),
                borderColor: colour,
                background: `${colour}26`,
              }}
              onClick={() => onOpen(event)}
            >
              <span className="org-block-t">{event.title}</span>
              <span className="org-block-d">
                {block.compact
                  ? ` · ${spokenTime(event.time)}`
                  : `${spokenTime(event.time)} · ${typeLabel(event.type)}`}
              </span>
            </button>
          );
        })}
      </div>
    </section>
  );
}
