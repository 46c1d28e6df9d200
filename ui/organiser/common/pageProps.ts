import type { TabId } from "../../shell/frame";

/** What the organiser's pages take from the shell that places them. */
export interface OrganiserPageProps {
  auth: { agentName: string };
  dark?: boolean;
  /** Moves the app to another tab (the items page opens the calendar). */
  onTab?(tab: TabId): void;
}
