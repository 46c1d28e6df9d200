import { useRef } from "react";
import { useModalFocus } from "../../shell/focus";
import { V3Button } from "../../shell/v3kit";
import { cardOffset, cardWhen, typeColour, typeLabel, type CalendarEvent } from "./events";

export interface V3EventCardProps {
  event: CalendarEvent;
  onClose(): void;
  onEdit(): void;
  onDelete(): void;
}

/** One event in full; events from the phone are changed only there. */
export function V3EventCard({ event, onClose, onEdit, onDelete }: V3EventCardProps) {
  const fromPhone = event.source === "device";
  const channels = [
    event.notifyApp && "Aviso por la app",
    event.notifyVoice && "Aviso por voz",
    event.notifyTelegram && "Aviso por Telegram",
  ].filter((c): c is string => typeof c === "string");
  const card = useRef<HTMLDivElement>(null);
  useModalFocus(card, { onClose });
  return (
    <div
      ref={card}
      className="org-card"
      role="dialog"
      aria-label={event.title || "Evento"}
      tabIndex={-1}
    >
      <p className="org-card-type" style={{ color: typeColour(event.type) }}>
        {typeLabel(event.type)}
        {fromPhone ? " · de tu celular" : ""}
      </p>
      <h3 className="org-card-t fd">{event.title}</h3>
      <p>{cardWhen(event)}</p>
      {event.location && <p>{event.location}</p>}
      {event.description && <p className="org-card-d">{event.description}</p>}
      {channels.map((c) => (
        <p key={c}>{c}</p>
      ))}
      {channels.length > 0 && <p>{cardOffset(event.remindBefore ?? 0)}</p>}
      <div className="org-card-acts">
        <V3Button t="Cerrar" tipo="text" onClick={onClose} />
        {fromPhone ? (
          <span className="org-card-nota">Se cambia en tu celular</span>
        ) : (
          <>
            <V3Button t="Editar" tipo="primary" onClick={onEdit} />
            <V3Button t="Eliminar" tipo="danger" onClick={onDelete} />
          </>
        )}
      </div>
    </div>
  );
}
