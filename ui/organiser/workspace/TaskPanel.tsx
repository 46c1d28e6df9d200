// "Gestión de Tareas": the tasks given to the profile and those it gave, their workspace's
// versions, and for administrators the delegation form.
import { CheckCircle2, Circle, Clock, History, Loader2, Play, Save, UserPlus } from "lucide-react";
import { useState } from "react";
import { useBoxQuery, useBusyAction, cx } from "../../shell/kit";
import { readSnapshot } from "./snapshots";
import { useWorkspace, type UseWorkspace, type WorkspaceTask } from "./useWorkspace";
import { askText, confirmText, type Confirm } from "../../shell/asks";

export interface TaskPanelProfile {
  id: string;
  name: string;
  role?: string;
}

export interface TaskPanelProps {
  isAdmin: boolean;
  /** The signed-in profile's id, left out of "Asignar a". */
  profileId: string | null;
  getAllProfiles(): Promise<TaskPanelProfile[]>;
  /** Opens the task chat for a task in progress; without it the panel selects the task and closes. */
  onStartTask?(task: WorkspaceTask): void;
  onClose?(): void;
  /** Asks for the version's message; null when the user backs out. */
  prompt?(message: string): string | null | Promise<string | null>;
  confirm?: Confirm;
  workspace?: UseWorkspace;
}

const STATUS: Record<string, { label: string; Icon: typeof Circle; tone: string }> = {
  completed: { label: "Completado", Icon: CheckCircle2, tone: "text-vel-success" },
  in_progress: { label: "En progreso", Icon: Clock, tone: "text-sky-600" },
};
const PENDING = { label: "Pendiente", Icon: Circle, tone: "text-slate-400" };

const dateText = (value: string | null | undefined) => {
  const at = value ? new Date(value) : null;
  return at && !Number.isNaN(at.getTime()) ? at.toLocaleDateString("es-MX") : "";
};

export function TaskPanel(props: TaskPanelProps) {
  const own = useWorkspace();
  const ws = props.workspace ?? own;
  const ask =
    props.prompt ??
    ((message: string) => askText({ t: message, campo: "Mensaje", verbo: "Guardar versión" }));
  const sure = props.confirm ?? confirmText;
  const [selected, setSelected] = useState<string | null>(null);
  const [history, setHistory] = useState<{ task: string; names: string[] } | null>(null);
  const [notice, setNotice] = useState<string | null>(null);

  const openHistory = async (task: WorkspaceTask) => {
    const names = await ws.listSnapshots(task.id);
    if (names) setHistory({ task: task.id, names });
  };

  const carryOn = async (task: WorkspaceTask) => {
    await ws.indexWorkspace(task.id);
    if (props.onStartTask) props.onStartTask(task);
    else {
      setSelected(task.id);
      props.onClose?.();
    }
  };

  const snapshot = async (task: WorkspaceTask) => {
    const message = await ask("Mensaje de la versión (ej: Avance inicial):");
    if (message === null || message.trim() === "") return;
    if (await ws.createSnapshot(task.id, message.trim())) await openHistory(task);
  };

  const restore = async (task: string, name: string) => {
    if (
      !(await sure(
        "¿Deseas restaurar esta versión? Se perderán los cambios no guardados en el espacio de trabajo.",
        "Restaurar",
      ))
    )
      return;
    if (await ws.restoreSnapshot(task, name)) setNotice("Versión restaurada con éxito");
  };

  const row = (task: WorkspaceTask, mine: boolean) => {
    const status = STATUS[task.status] ?? PENDING;
    const open = history?.task === task.id;
    return (
      <li
        key={task.id}
        className={cx(
          "rounded-xl border border-slate-200 p-3 dark:border-slate-700",
          selected === task.id && "ring-2 ring-indigo-500",
        )}
        data-task={task.id}
      >
        <div className="flex items-start gap-3">
          <status.Icon className={cx("mt-0.5 h-5 w-5", status.tone)} aria-hidden />
          <div className="min-w-0 flex-1">
            <p className="text-xs text-vel-text-secondary">{status.label}</p>
            <p className="font-semibold">{task.title}</p>
            {task.description && <p className="text-sm text-slate-600">{task.description}</p>}
            <p className="text-xs text-vel-text-secondary">
              {mine
                ? `De: ${task.boss_name || "Admin"}`
                : `Asignado a ${task.assignee_name || "Usuario"}`}
              {task.created_at && ` · ${dateText(task.created_at)}`}
            </p>
          </div>
        </div>
        {mine && task.status === "pending" && (
          <button
            type="button"
            className={button}
            onClick={() => void ws.initializeWorkspace(task.id)}
          >
            <Play className="h-4 w-4" aria-hidden /> Trabajando
          </button>
        )}
        {mine && task.status === "in_progress" && (
          <div className="mt-2 flex flex-wrap gap-2">
            <button type="button" className={button} onClick={() => void carryOn(task)}>
              <Play className="h-4 w-4" aria-hidden /> Continuar
            </button>
            <button type="button" className={button} onClick={() => void snapshot(task)}>
              <Save className="h-4 w-4" aria-hidden /> Snapshot
            </button>
            <button
              type="button"
              className={button}
              onClick={() => (open ? setHistory(null) : void openHistory(task))}
            >
              <History className="h-4 w-4" aria-hidden />{" "}
              {open ? "Cerrar Historial" : "Ver Historial"}
            </button>
          </div>
        )}
        {open && history && (
          <div className="mt-2 rounded-lg bg-slate-50 p-2 dark:bg-slate-800">
            <p className="text-xs font-semibold uppercase text-vel-text-secondary">
              Versiones Guardadas
            </p>
            {history.names.length === 0 ? (
              <p className="text-sm text-vel-text-secondary">No hay versiones guardadas aún.</p>
            ) : (
              <ul className="flex flex-col gap-1">
                {history.names.map((name) => {
                  const snap = readSnapshot(name);
                  return (
                    <li key={name} className="flex items-center gap-2 text-sm">
                      <span className="flex-1">{snap.message || "Sin mensaje"}</span>
                      {snap.date && (
                        <span className="text-xs text-vel-text-secondary">{snap.date}</span>
                      )}
                      <button
                        type="button"
                        className="text-indigo-600"
                        onClick={() => void restore(task.id, name)}
                      >
                        Restaurar
                      </button>
                    </li>
                  );
                })}
              </ul>
            )}
          </div>
        )}
      </li>
    );
  };

  return (
    <div className="flex flex-col gap-4">
      <header>
        <h2 className="text-xl font-bold">Gestión de Tareas</h2>
        <p className="text-sm text-vel-text-secondary">
          Monitoreo de objetivos y flujo de trabajo colaborativo
        </p>
      </header>
      {ws.error && (
        <p role="alert" className="text-sm text-vel-danger">
          {ws.error}
        </p>
      )}
      {notice && (
        <p role="status" className="text-sm text-vel-success">
          {notice}
        </p>
      )}
      {props.isAdmin && (
        <DelegateForm ws={ws} profileId={props.profileId} getAllProfiles={props.getAllProfiles} />
      )}
      {ws.briefing && (
        <section className="rounded-xl bg-indigo-50 p-3 text-sm dark:bg-indigo-950">
          <p className="font-semibold">Análisis IA</p>
          <p className="whitespace-pre-line">{ws.briefing}</p>
        </section>
      )}
      <section>
        <h3 className="mb-2 font-semibold">Mis Tareas Pendientes</h3>
        {ws.tasks.assigned.length === 0 ? (
          <p className="text-sm text-vel-text-secondary">No tienes tareas asignadas</p>
        ) : (
          <ul className="flex flex-col gap-2">{ws.tasks.assigned.map((t) => row(t, true))}</ul>
        )}
      </section>
      <section>
        <h3 className="mb-2 font-semibold">Tareas Delegadas</h3>
        {ws.tasks.delegated.length === 0 ? (
          <p className="text-sm text-vel-text-secondary">No has delegado ninguna tarea</p>
        ) : (
          <ul className="flex flex-col gap-2">{ws.tasks.delegated.map((t) => row(t, false))}</ul>
        )}
      </section>
      <footer className="rounded-xl border border-dashed border-slate-300 p-3 text-sm">
        <p className="font-semibold">Supervisión por IA activa</p>
        <p className="text-vel-text-secondary">
          Evaluando progreso en tiempo real. Las tareas se completan automáticamente al detectar los
          archivos requeridos.
        </p>
      </footer>
    </div>
  );
}

const button =
  "mt-2 inline-flex items-center gap-1 rounded-lg border border-slate-300 px-2 py-1 text-sm hover:bg-slate-100 dark:border-slate-600 dark:hover:bg-slate-800";

function DelegateForm({
  ws,
  profileId,
  getAllProfiles,
}: {
  ws: UseWorkspace;
  profileId: string | null;
  getAllProfiles(): Promise<TaskPanelProfile[]>;
}) {
  const [open, setOpen] = useState(false);
  const [to, setTo] = useState("");
  const [title, setTitle] = useState("");
  const [description, setDescription] = useState("");
  const sending = useBusyAction(() => "Error inesperado");
  const error = sending.failure;
  // The shells hand a new function on each render: the list is read on opening, not each time.
  const everyone = useBoxQuery({
    key: ["profiles", "all"],
    read: () => getAllProfiles(),
    enabled: open,
  });
  const profiles = (everyone.data ?? []).filter((p) => p.id !== profileId);

  const send = () => {
    if (!to || !title.trim()) return sending.setFailure("Usuario y título son obligatorios");
    void sending.run(async () => {
      if (!(await ws.assignTask(to, title.trim(), description.trim()))) {
        return "Error al asignar la tarea";
      }
      setOpen(false);
      setTo("");
      setTitle("");
      setDescription("");
      return null;
    });
  };

  const field =
    "w-full rounded-lg border border-slate-300 px-2 py-1 dark:border-slate-600 dark:bg-slate-900";
  return (
    <div>
      <button type="button" className={button} onClick={() => setOpen((o) => !o)}>
        <UserPlus className="h-4 w-4" aria-hidden /> {open ? "Cancelar" : "Delegar Tarea"}
      </button>
      {open && (
        <div className="mt-2 flex flex-col gap-2 rounded-xl border border-slate-200 p-3">
          <label className="text-sm">
            Asignar a
            <select className={field} value={to} onChange={(e) => setTo(e.target.value)}>
              <option value="">Seleccionar usuario...</option>
              {profiles.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.role ? `${p.name} (${p.role})` : p.name}
                </option>
              ))}
            </select>
          </label>
          <label className="text-sm">
            Título de la Tarea
            <input
              className={field}
              placeholder="Ej: Revisar reportes semanales"
              value={title}
              onChange={(e) => setTitle(e.target.value)}
            />
          </label>
          <label className="text-sm">
            Descripción (Opcional)
            <textarea
              className={field}
              placeholder="Detalles sobre lo que se debe hacer..."
              value={description}
              onChange={(e) => setDescription(e.target.value)}
            />
          </label>
          {error && (
            <p role="alert" className="text-sm text-vel-danger">
              {error}
            </p>
          )}
          <button
            type="button"
            className="rounded-lg bg-indigo-600 px-3 py-1.5 text-white disabled:opacity-60"
            disabled={sending.busy}
            onClick={() => void send()}
          >
            {sending.busy ? (
              <>
                <Loader2 className="inline h-4 w-4 animate-spin" aria-hidden /> Asignando...
              </>
            ) : (
              "Confirmar Delegación"
            )}
          </button>
        </div>
      )}
    </div>
  );
}
