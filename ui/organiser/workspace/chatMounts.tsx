// What the chat pages place from the workspace: the classic "Ajustes" with the task panel, the
// classic notifications panel and the v3 notifications feed, all over the box's workspace.
import { X } from "lucide-react";
import { useContext, useRef, type ReactNode } from "react";
import {
  NotificationPanel,
  useNotifications,
  type NotificationMessage,
} from "../../shell/notifications";
import { useModalFocus } from "../../shell/focus";
import { TaskAuth, type TaskPanelAuth } from "./taskAuth";
import { TaskPanel, type TaskPanelProfile } from "./TaskPanel";
import { useWorkspace, type UseWorkspace, type WorkspaceTask } from "./useWorkspace";

const profilesOf = (list: unknown[]): TaskPanelProfile[] =>
  list.flatMap((p) => {
    const r = p as Record<string, unknown> | null;
    if (!r || (typeof r.id !== "string" && typeof r.id !== "number")) return [];
    return [
      {
        id: String(r.id),
        name: String(r.name ?? ""),
        role: typeof r.role === "string" ? r.role : undefined,
      },
    ];
  });

// The socket's workspace notices join the list at once, as the box stores them.
const WORKSPACE_KINDS = new Set(["task_assigned", "access_granted"]);

function usePushedWorkspace(): UseWorkspace {
  const ws = useWorkspace();
  useNotifications((message: NotificationMessage) => {
    if (WORKSPACE_KINDS.has(message.type)) ws.handlePushNotification(message);
  });
  return ws;
}

export function ChatSettingsDialog({
  onClose,
  onStartTask,
}: {
  onClose(): void;
  onStartTask(task: WorkspaceTask): void;
}) {
  const auth = useContext(TaskAuth);
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog, { onClose, initial: "first" });
  return (
    <div
      ref={dialog}
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4"
      role="dialog"
      aria-modal="true"
      aria-label="Ajustes"
      tabIndex={-1}
    >
      <div className="relative max-h-full w-full max-w-2xl overflow-y-auto rounded-2xl bg-white p-6 text-slate-900 shadow-xl dark:bg-slate-900 dark:text-white">
        <button
          type="button"
          className="absolute right-3 top-3 p-2 text-slate-400"
          aria-label="Cerrar"
          onClick={onClose}
        >
          <X className="h-5 w-5" aria-hidden />
        </button>
        <h2 className="mb-4 text-lg font-semibold">Ajustes</h2>
        <TaskPanel
          isAdmin={auth.isAdmin}
          profileId={auth.activeUserId}
          getAllProfiles={async () => profilesOf(await auth.getAllProfiles())}
          onStartTask={onStartTask}
          onClose={onClose}
        />
      </div>
    </div>
  );
}

export function ChatNotificationsPanel({ onClose }: { onClose(): void }) {
  const ws = usePushedWorkspace();
  return (
    <NotificationPanel
      notifications={ws.notifications}
      onClose={onClose}
      onMarkRead={(id) => void ws.markAsRead(id)}
    />
  );
}

export function V3NotificationsFeed({
  children,
}: {
  children(feed: {
    notifications: UseWorkspace["notifications"];
    markAsRead(id: string | number): unknown;
  }): ReactNode;
}) {
  const ws = usePushedWorkspace();
  return <>{children({ notifications: ws.notifications, markAsRead: ws.markAsRead })}</>;
}

/** The settings' "tasks" section: the same panel, for the signed-in profile. */
export function TasksSettingsPanel({ auth, isAdmin }: { auth: TaskPanelAuth; isAdmin: boolean }) {
  return (
    <TaskPanel
      isAdmin={isAdmin}
      profileId={auth.activeUserId}
      getAllProfiles={async () => profilesOf(await auth.getAllProfiles())}
    />
  );
}
