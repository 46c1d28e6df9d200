// One room of "Mi Hogar": its heading with the counts and the grid of its device cards, drawn near
// the screen once the house is long.
import { useEffect, useRef, useState, type RefObject } from "react";
import { VirtualList } from "../../shell/kit";
import { SmartHomeDeviceCard, type SmartHomeDeviceCardProps } from "./SmartHomeDeviceCard";
import { devicesWord } from "./texts";
import type { Device } from "./zigbee";

// A card's height before it is measured: a switched-off light's, or a lit one's with its colour
// row. An estimate that fits spares a second layout of every card a room brings in as it scrolls
// into view.
const CARD_OFF_PX = 152;
const CARD_ON_PX = 191;
const CARD_GAP_PX = 16;
const deviceKey = (device: Device) => device.device_id;

/**
 * The height most rows of a room's grid will have: a row is as tall as its tallest card, so once
 * about a third of the lights are on, most rows of two or three hold a lit one.
 */
function cardEstimate(devices: readonly Device[]): number {
  const lit = devices.filter((d) => d.state === "on").length;
  return lit * 3 >= devices.length ? CARD_ON_PX : CARD_OFF_PX;
}

export interface SmartHomeRoomProps extends Pick<
  SmartHomeDeviceCardProps,
  "onControl" | "onAssign" | "onDelete"
> {
  room: string;
  devices: readonly Device[];
  dark: boolean;
  /** Draw every card of the room up to this many. */
  virtualFrom?: number;
  /** What scrolls the page. */
  scroller: Element | null;
}

/**
 * Redraws the caller whenever the element `ref` holds comes within a screen of `scroller`'s view
 * or goes further away. A list of cards drawn near the screen is drawn again only when the cards
 * it shows change, so a room that the view has left a screen behind would keep its last cards
 * drawn, and one about to come in would draw none, until the next pause in the scroll; twenty
 * rooms scrolled through in one go then held a few hundred cards.
 */
function useRedrawNearView(ref: RefObject<Element>, scroller: Element | null) {
  // One bit per observer: set while the element is within that observer's reach.
  const [, setNear] = useState(0);
  useEffect(() => {
    const el = ref.current;
    if (!el || !scroller || typeof IntersectionObserver === "undefined") return;
    // The list reads the scroll from the scroller's last scroll event, which may lag a screen
    // behind a fast scroll. Each edge is watched both a little inside a screen's distance and
    // more than a screen beyond it, so whichever way the page scrolls, one of the two observers
    // turns once the list has already turned.
    let near = 0;
    const observers = ["210% 0px 90% 0px", "90% 0px 210% 0px"].map(
      (rootMargin, i) =>
        new IntersectionObserver(
          (entries) => {
            const bit = 1 << i;
            near = entries[entries.length - 1].isIntersecting ? near | bit : near & ~bit;
            setNear(near);
          },
          { root: scroller, rootMargin },
        ),
    );
    for (const observer of observers) observer.observe(el);
    return () => {
      for (const observer of observers) observer.disconnect();
    };
  }, [ref, scroller]);
}

export function SmartHomeRoom({
  room,
  devices,
  dark,
  virtualFrom,
  scroller,
  onControl,
  onAssign,
  onDelete,
}: SmartHomeRoomProps) {
  const cards = useRef<HTMLDivElement>(null);
  // Taken once: a new estimate would move every row above the view not yet measured, and with it
  // what the reader sees, when a scene turns the whole house on or off.
  const [estimate] = useState(() => cardEstimate(devices));
  useRedrawNearView(cards, scroller);
  const lit = devices.filter((d) => d.state === "on").length;
  return (
    <section aria-label={room} className="flex flex-col gap-3">
      <h2 className="flex items-baseline gap-2">
        <span className="text-lg font-semibold">{room}</span>
        <span className="text-sm opacity-70">
          {`${devices.length} ${devicesWord(devices.length)} · ${lit} activo${lit === 1 ? "" : "s"}`}
        </span>
      </h2>
      <div ref={cards}>
        <VirtualList
          as="div"
          className="smarthome-cards"
          items={devices}
          itemKey={deviceKey}
          estimateSize={estimate}
          gap={CARD_GAP_PX}
          grid
          virtualFrom={virtualFrom}
        >
          {(device, place) => (
            <SmartHomeDeviceCard
              key={place.key}
              place={place}
              device={device}
              dark={dark}
              onControl={onControl}
              onAssign={onAssign}
              onDelete={onDelete}
            />
          )}
        </VirtualList>
      </div>
    </section>
  );
}
