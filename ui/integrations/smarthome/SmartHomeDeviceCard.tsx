// One device of "Mi Hogar": the switch row, inline renaming and moving, brightness, colour and
// deleting. Memoised, so a change of one device repaints only its own card.
import { memo, useState, type KeyboardEvent, type ReactNode } from "react";
import { samePlace, type VirtualItem, cx as clsx } from "../../shell/kit";
import {
  knownType,
  NO_ROOM,
  shownColor,
  TYPE_ICONS,
  type ControlAction,
  type ControlParameters,
  type Device,
} from "./zigbee";

export const BRIGHTNESS_DELAY_MS = 200;
export const COLOR_DELAY_MS = 300;

export interface SmartHomeDeviceCardProps {
  device: Device;
  dark?: boolean;
  onControl(
    id: string,
    action: ControlAction,
    parameters?: ControlParameters,
    delay?: number,
  ): void;
  onAssign(id: string, name: string, room: string): void;
  onDelete(id: string): void;
  /** The card's place in a long room drawn only near the screen. */
  place?: VirtualItem;
}

type Field = "name" | "room";

function SmartHomeDeviceCardView({
  device,
  dark = false,
  onControl,
  onAssign,
  onDelete,
  place,
}: SmartHomeDeviceCardProps) {
  const on = device.state === "on";
  const [editing, setEditing] = useState<Field | null>(null);
  const [draft, setDraft] = useState("");
  const [confirming, setConfirming] = useState(false);
  const editable = !device.is_virtual;

  const open = (field: Field) => {
    if (!editable) return;
    setDraft(field === "name" ? device.name : device.room);
    setEditing(field);
  };
  const finish = (save: boolean) => {
    if (editing === null) return;
    const value = draft.trim();
    const before = editing === "name" ? device.name : device.room;
    if (save && value !== "" && value !== before) {
      if (editing === "name") onAssign(device.device_id, value, device.room);
      else onAssign(device.device_id, device.name, value);
    }
    setEditing(null);
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") finish(true);
    else if (event.key === "Escape") finish(false);
  };
  const toggle = () => onControl(device.device_id, "toggle");
  const icon = TYPE_ICONS[knownType(device.type)];
  const border = dark ? "border-zinc-700 bg-zinc-900" : "border-zinc-200 bg-white";

  // The field and the text that opens it share a key, so the focus goes back to the text when
  // Enter or Escape closes the field.
  const focusKey = (field: Field) => `device-${device.device_id}-${field}`;
  const input = (label: string, field: Field) => (
    <input
      aria-label={label}
      data-focus-key={focusKey(field)}
      className="min-w-0 rounded border border-zinc-300 px-1 text-sm text-zinc-900"
      value={draft}
      autoFocus
      onFocus={(e) => e.currentTarget.select()}
      onChange={(e) => setDraft(e.target.value)}
      onKeyDown={onKey}
      onBlur={() => finish(true)}
      onClick={(e) => e.stopPropagation()}
    />
  );

  return (
    <article
      {...place?.props}
      aria-label={device.name || device.device_id}
      className={clsx(
        "smarthome-card flex flex-col gap-3 rounded-xl border p-4",
        border,
        on && "on ring-1 ring-[var(--accent,#3b82f6)]",
        device.room === NO_ROOM && "unassigned",
      )}
    >
      <div
        className="flex cursor-pointer items-center gap-3"
        onClick={() => {
          if (editing === null) toggle();
        }}
      >
        <span aria-hidden="true" className="text-2xl">
          {icon}
        </span>
        <div className="flex min-w-0 flex-1 flex-col items-start gap-1">
          {editing === "name" ? (
            input("Nombre", "name")
          ) : (
            <Opener
              editable={editable}
              className="max-w-full truncate font-medium"
              title="Click para renombrar"
              focusKey={focusKey("name")}
              onOpen={() => open("name")}
            >
              {device.name || device.device_id}
              {editable && <span aria-hidden="true"> ✎</span>}
            </Opener>
          )}
          {editing === "room" ? (
            input("Habitación", "room")
          ) : (
            <Opener
              editable={editable}
              className="max-w-full truncate rounded-full bg-zinc-500/15 px-2 text-xs"
              title="Click para cambiar habitación"
              focusKey={focusKey("room")}
              onOpen={() => open("room")}
            >
              {device.room}
            </Opener>
          )}
        </div>
        <button
          type="button"
          role="switch"
          aria-checked={on}
          aria-label={on ? "Apagar" : "Encender"}
          className={clsx(
            "relative shrink-0 rounded-full transition-colors",
            on ? "bg-[var(--accent,#3b82f6)]" : "bg-zinc-400",
          )}
          style={{ width: 44, height: 26 }}
          onClick={(e) => {
            e.stopPropagation();
            toggle();
          }}
        >
          <span
            className="absolute top-[3px] rounded-full bg-white transition-all"
            style={{ width: 20, height: 20, left: on ? 21 : 3 }}
          />
        </button>
      </div>
      <label className="flex flex-col gap-1 text-sm">
        <span className="flex justify-between">
          <span>Brillo</span>
          <span>{on ? `${device.brightness}%` : "—"}</span>
        </span>
        <input
          type="range"
          min={1}
          max={100}
          value={Math.min(100, Math.max(1, device.brightness || 1))}
          disabled={!on}
          className="smarthome-slider"
          style={{
            height: 8,
            accentColor: "var(--accent, #3b82f6)",
          }}
          onChange={(e) =>
            onControl(
              device.device_id,
              "set_brightness",
              { brightness: Number(e.target.value) },
              BRIGHTNESS_DELAY_MS,
            )
          }
        />
      </label>
      {editable && on && (
        <label className="flex items-center gap-2 text-sm">
          <span>Color</span>
          <span
            aria-hidden="true"
            className="inline-block h-4 w-4 rounded-full border border-zinc-300"
            style={{ background: shownColor(device.color) }}
          />
          <input
            type="color"
            aria-label="Color"
            value={shownColor(device.color)}
            onChange={(e) =>
              onControl(device.device_id, "set_color", { color: e.target.value }, COLOR_DELAY_MS)
            }
          />
        </label>
      )}
      {editable &&
        (confirming ? (
          <div className="flex items-center gap-2 text-sm">
            <span>¿Eliminar este dispositivo?</span>
            <button
              type="button"
              className="rounded bg-red-600 px-2 py-1 text-white"
              onClick={() => {
                setConfirming(false);
                onDelete(device.device_id);
              }}
            >
              Eliminar
            </button>
            <button type="button" className="px-2 py-1" onClick={() => setConfirming(false)}>
              Cancelar
            </button>
          </div>
        ) : (
          <button
            type="button"
            className="self-start text-xs text-red-700 dark:text-red-400"
            onClick={() => setConfirming(true)}
          >
            Eliminar dispositivo
          </button>
        ))}
    </article>
  );
}

/**
 * The name or the room of a device: a button that opens its inline field (Enter and Space too),
 * or plain text for a virtual device. Its clicks never reach the row, which would toggle it.
 */
function Opener({
  editable,
  className,
  title,
  focusKey,
  onOpen,
  children,
}: {
  editable: boolean;
  className: string;
  title: string;
  focusKey: string;
  onOpen(): void;
  children: ReactNode;
}) {
  if (!editable) return <span className={className}>{children}</span>;
  return (
    <button
      type="button"
      title={title}
      data-focus-key={focusKey}
      className={clsx(
        className,
        "text-left outline-none focus-visible:ring-2 focus-visible:ring-[var(--accent,#3b82f6)]",
      )}
      onClick={(e) => {
        e.stopPropagation();
        onOpen();
      }}
    >
      {children}
    </button>
  );
}

function sameCard(before: SmartHomeDeviceCardProps, after: SmartHomeDeviceCardProps) {
  return (
    before.device === after.device &&
    before.dark === after.dark &&
    before.onControl === after.onControl &&
    before.onAssign === after.onAssign &&
    before.onDelete === after.onDelete &&
    samePlace(before.place, after.place)
  );
}

export const SmartHomeDeviceCard = memo(SmartHomeDeviceCardView, sameCard);
