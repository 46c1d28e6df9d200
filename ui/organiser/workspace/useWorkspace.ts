// The workspace of the signed-in profile: its notifications, the tasks given to it and by it, and
// the box's analysis text, with the task actions that prepare, save and restore a workspace.
import { useCallback, useEffect, useRef, useState } from "react";
import type { PanelNotification } from "../../shell/notifications";
import { callBox, defaultFetcher, type BoxResult, type Fetcher } from "../common/request";

export interface WorkspaceTask {
  id: string;
  title: string;
  description?: string | null;
  status: string;
  assignee_name?: string | null;
  boss_name?: string | null;
  created_at?: string | null;
  target_path?: string | null;
}

export interface WorkspaceNotification extends PanelNotification {
  type: string;
  content?: string;
  created_at?: string;
  sender_name?: string;
  read_at?: string | null;
}

export interface TaskLists {
  assigned: WorkspaceTask[];
  delegated: WorkspaceTask[];
}

export const REFRESH_MS = 60_000;

export const ERRORS = {
  notifications: "Error al cargar notificaciones",
  tasks: "Error al cargar tareas",
  share: "Error al compartir",
  assign: "Error al asignar tarea",
  initialize: "Error al inicializar espacio",
  snapshot: "Error al crear captura",
  snapshots: "Error al listar capturas",
  restore: "Error al restaurar versión",
  index: "Error al indexar espacio",
} as const;

export interface UseWorkspace {
  notifications: WorkspaceNotification[];
  tasks: TaskLists;
  briefing: string;
  loading: boolean;
  error: string | null;
  fetchNotifications(): Promise<void>;
  fetchTasks(): Promise<void>;
  fetchBriefing(): Promise<void>;
  markAsRead(id: string | number): Promise<void>;
  shareFolder(targetProfileId: string, absPath: string, name: string): Promise<boolean>;
  assignTask(assignedToId: string, title: string, description: string): Promise<boolean>;
  initializeWorkspace(taskId: string): Promise<boolean>;
  createSnapshot(taskId: string, message: string): Promise<boolean>;
  listSnapshots(taskId: string): Promise<string[] | null>;
  restoreSnapshot(taskId: string, snapName: string): Promise<boolean>;
  indexWorkspace(taskId: string): Promise<boolean>;
  handlePushNotification(message: Partial<WorkspaceNotification> & { type: string }): void;
  setWsConnected(connected: boolean): void;
  unreadCount: number;
}

export interface WorkspaceOptions {
  request?: Fetcher;
  setInterval?: (callback: () => void, ms: number) => unknown;
  clearInterval?: (handle: unknown) => void;
}

const taskPath = (id: string, action: string) =>
  `workspace/tasks/${encodeURIComponent(id)}/${action}`;
const listOf = (value: unknown): WorkspaceTask[] =>
  Array.isArray(value) ? (value as WorkspaceTask[]) : [];

export function useWorkspace(options: WorkspaceOptions = {}): UseWorkspace {
  const request = options.request ?? defaultFetcher;
  const every = options.setInterval ?? ((callback, ms) => window.setInterval(callback, ms));
  const stop = options.clearInterval ?? ((handle) => window.clearInterval(handle as number));
  const [notifications, setNotifications] = useState<WorkspaceNotification[]>([]);
  const [tasks, setTasks] = useState<TaskLists>({ assigned: [], delegated: [] });
  const [briefing, setBriefing] = useState("");
  const [running, setRunning] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [, setWsConnected] = useState(false);
  const timers = useRef({ every, stop });

  // Every action counts as loading while it runs and leaves its error text when it fails.
  const run = useCallback(
    async <T>(failure: string, work: () => Promise<BoxResult<T>>): Promise<BoxResult<T>> => {
      setRunning((n) => n + 1);
      try {
        const answer = await work();
        setError(answer.ok ? null : failure);
        return answer;
      } finally {
        setRunning((n) => n - 1);
      }
    },
    [],
  );

  const fetchNotifications = useCallback(async () => {
    const answer = await run(ERRORS.notifications, () =>
      callBox(request, "GET", "workspace/notifications"),
    );
    if (answer.ok && Array.isArray(answer.value)) {
      setNotifications(answer.value as WorkspaceNotification[]);
    }
  }, [request, run]);

  const fetchTasks = useCallback(async () => {
    const answer = await run(ERRORS.tasks, () => callBox(request, "GET", "workspace/tasks"));
    if (answer.ok && answer.value && typeof answer.value === "object") {
      const value = answer.value as Record<string, unknown>;
      setTasks({ assigned: listOf(value.assigned), delegated: listOf(value.delegated) });
    }
  }, [request, run]);

  // The analysis text is extra: a failure leaves the last one and no error.
  const fetchBriefing = useCallback(async () => {
    const answer = await callBox(request, "GET", "workspace/briefing");
    const text = answer.ok ? (answer.value as { briefing?: unknown } | null)?.briefing : null;
    if (typeof text === "string") setBriefing(text);
  }, [request]);

  useEffect(() => {
    void fetchNotifications();
    void fetchTasks();
    void fetchBriefing();
    const handle = timers.current.every(() => {
      void fetchNotifications();
      void fetchBriefing();
    }, REFRESH_MS);
    const { stop: clear } = timers.current;
    return () => clear(handle);
  }, [fetchNotifications, fetchTasks, fetchBriefing]);

  const markAsRead = useCallback(
    async (id: string | number) => {
      const answer = await callBox(
        request,
        "POST",
        `workspace/notifications/${encodeURIComponent(String(id))}/read`,
        {},
      );
      if (!answer.ok) return;
      const at = new Date().toISOString();
      setNotifications((now) => now.map((n) => (n.id === id ? { ...n, read_at: at } : n)));
    },
    [request],
  );

  const shareFolder = useCallback(
    async (targetProfileId: string, absPath: string, name: string) =>
      (
        await run(ERRORS.share, () =>
          callBox(request, "POST", "workspace/share", {
            target_profile_id: targetProfileId,
            abs_path: absPath,
            name,
          }),
        )
      ).ok,
    [request, run],
  );

  const assignTask = useCallback(
    async (assignedToId: string, title: string, description: string) => {
      const answer = await run(ERRORS.assign, () =>
        callBox(request, "POST", "workspace/tasks", {
          assigned_to_id: assignedToId,
          title,
          description,
          target_path: "",
        }),
      );
      if (answer.ok) await fetchTasks();
      return answer.ok;
    },
    [request, run, fetchTasks],
  );

  const initializeWorkspace = useCallback(
    async (taskId: string) => {
      const answer = await run(ERRORS.initialize, () =>
        callBox(request, "POST", taskPath(taskId, "initialize"), {}),
      );
      if (answer.ok) await fetchTasks();
      return answer.ok;
    },
    [request, run, fetchTasks],
  );

  const createSnapshot = useCallback(
    async (taskId: string, message: string) =>
      (
        await run(ERRORS.snapshot, () =>
          callBox(request, "POST", taskPath(taskId, "snapshot"), { message }),
        )
      ).ok,
    [request, run],
  );

  const listSnapshots = useCallback(
    async (taskId: string) => {
      const answer = await run(ERRORS.snapshots, () =>
        callBox(request, "GET", taskPath(taskId, "snapshots")),
      );
      if (!answer.ok) return null;
      const list = (answer.value as { snapshots?: unknown } | null)?.snapshots;
      return Array.isArray(list) ? list.filter((s): s is string => typeof s === "string") : [];
    },
    [request, run],
  );

  // The name holds the user's own message, so it travels as an encoded query value.
  const restoreSnapshot = useCallback(
    async (taskId: string, snapName: string) => {
      const query = new URLSearchParams({ snap_name: snapName });
      return (
        await run(ERRORS.restore, () =>
          callBox(request, "POST", `${taskPath(taskId, "restore")}?${query}`, {}),
        )
      ).ok;
    },
    [request, run],
  );

  const indexWorkspace = useCallback(
    async (taskId: string) =>
      (await run(ERRORS.index, () => callBox(request, "POST", taskPath(taskId, "index"), {}))).ok,
    [request, run],
  );

  const handlePushNotification = useCallback(
    (message: Partial<WorkspaceNotification> & { type: string }) => {
      const id = message.id ?? crypto.randomUUID();
      setNotifications((now) =>
        now.some((n) => n.id === id) ? now : [{ ...message, id } as WorkspaceNotification, ...now],
      );
    },
    [],
  );

  return {
    notifications,
    tasks,
    briefing,
    loading: running > 0,
    error,
    fetchNotifications,
    fetchTasks,
    fetchBriefing,
    markAsRead,
    shareFolder,
    assignTask,
    initializeWorkspace,
    createSnapshot,
    listSnapshots,
    restoreSnapshot,
    indexWorkspace,
    handlePushNotification,
    setWsConnected,
    unreadCount: notifications.filter((n) => !n.read_at).length,
  };
}
