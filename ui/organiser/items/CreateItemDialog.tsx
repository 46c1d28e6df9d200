// "Crear nuevo": an item of the tab's kind; reminders, tasks and lists may get a local date and time.
import { useState } from "react";
import { ModalDialog } from "../../shell/dialogs";
import { messageOr, useBusyAction } from "../../shell/kit";
import { KIND_LABELS, type ItemKind } from "./items";

const KINDS = (Object.keys(KIND_LABELS) as ItemKind[]).filter((k) => k !== "list_item");
const TIMED = new Set(["reminder", "task", "list"]);

export interface CreateItemDialogProps {
  isOpen: boolean;
  kind: ItemKind;
  onClose(): void;
  /** Throws the box's text when it refused. */
  onCreate(fields: Record<string, unknown>): Promise<unknown>;
}

/** What "Crear" sends; a local date and time from the field becomes the ISO time it stands for. */
export function createFields(kind: string, title: string, body: string, when: string) {
  const fields: Record<string, unknown> = { kind, title: title.trim() };
  if (body.trim()) fields.body = body;
  const due = when ? new Date(when) : null;
  fields.due_at = due && !Number.isNaN(due.getTime()) && TIMED.has(kind) ? due.toISOString() : null;
  return fields;
}

export function CreateItemDialog({
  isOpen,
  kind: initial,
  onClose,
  onCreate,
}: CreateItemDialogProps) {
  const [kind, setKind] = useState<ItemKind>(initial);
  const [title, setTitle] = useState("");
  const [body, setBody] = useState("");
  const [when, setWhen] = useState("");
  const creating = useBusyAction(messageOr("Error al crear"));
  const { busy, failure: error, setFailure: setError } = creating;
  const [openedAs, setOpenedAs] = useState<string | null>(null);
  const opening = isOpen ? initial : null;
  if (opening !== openedAs) {
    setOpenedAs(opening);
    if (opening) {
      setKind(opening);
      setTitle("");
      setBody("");
      setWhen("");
      setError(null);
    }
  }

  const create = async () => {
    if (!title.trim()) {
      setError("El título no puede estar vacío");
      return;
    }
    await creating.run(async () => {
      await onCreate(createFields(kind, title, body, when));
      onClose();
    });
  };
  const field =
    "mt-1 w-full rounded-vel-sm border border-vel-border-strong bg-transparent px-3 py-2";
  const textLabel =
    kind === "quote" ? "Texto de la cita" : kind === "poem" ? "El poema" : "Descripción";

  return (
    <ModalDialog
      isOpen={isOpen}
      onClose={onClose}
      title="Crear nuevo"
      footer={
        <div className="flex justify-end gap-2">
          <button type="button" className="rounded-vel-sm px-4 py-2" onClick={onClose}>
            Cancelar
          </button>
          <button
            type="button"
            className="rounded-vel-sm bg-accent px-4 py-2 text-white disabled:opacity-50"
            disabled={busy}
            onClick={() => void create()}
          >
            Crear
          </button>
        </div>
      }
    >
      <div className="flex flex-col gap-3 text-sm">
        <label className="font-medium">
          Tipo
          <select
            className={field}
            value={kind}
            onChange={(e) => setKind(e.target.value as ItemKind)}
          >
            {KINDS.map((k) => (
              <option key={k} value={k}>
                {KIND_LABELS[k]}
              </option>
            ))}
          </select>
        </label>
        <label className="font-medium">
          Título
          <input
            className={field}
            value={title}
            required
            onChange={(e) => setTitle(e.target.value)}
          />
        </label>
        <label className="font-medium">
          {textLabel}
          <textarea
            className={field}
            rows={3}
            value={body}
            onChange={(e) => setBody(e.target.value)}
          />
        </label>
        {TIMED.has(kind) && (
          <label className="font-medium">
            {kind === "reminder" ? "Cuándo (obligatorio)" : "Cuándo (opcional)"}
            <input
              className={field}
              type="datetime-local"
              value={when}
              onChange={(e) => setWhen(e.target.value)}
            />
          </label>
        )}
        {error && (
          <p role="alert" className="text-vel-danger">
            {error}
          </p>
        )}
      </div>
    </ModalDialog>
  );
}
