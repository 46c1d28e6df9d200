// Who the chat's task panel works for. The app provides it around the classic chat page, whose
// places hand their screens only what the page itself knows; this file stays tiny because the
// app's own code imports it.
import { createContext, createElement, type ReactNode } from "react";

export interface TaskPanelAuth {
  isAdmin: boolean;
  activeUserId: string | null;
  getAllProfiles(): Promise<unknown[]>;
}

export const TaskAuth = createContext<TaskPanelAuth>({
  isAdmin: false,
  activeUserId: null,
  getAllProfiles: async () => [],
});

export function TaskAuthProvider({
  auth,
  children,
}: {
  auth: TaskPanelAuth;
  children?: ReactNode;
}) {
  return createElement(TaskAuth.Provider, { value: auth }, children);
}
