// The v3 connections page's tabs and their one-line summaries, and the rule of the one automatic
// switch to a tab that asks for attention.
import type { GmailAccount, TelegramStatus } from "./api";
import { gmailLevel, V3_LEVELS } from "./rules";

export type ConnectionTab = "wa" | "gmail" | "tg" | "api";

export const TAB_LABELS: Record<ConnectionTab, string> = {
  wa: "WhatsApp",
  gmail: "Gmail",
  tg: "Telegram",
  api: "API de Velmora",
};

export const TAB_KEY = "v3_conexion";

/** The tabs a profile sees, in order: the box's own API only for administrators. */
export const tabsFor = (admin: boolean): ConnectionTab[] =>
  admin ? ["wa", "gmail", "tg", "api"] : ["wa", "gmail", "tg"];

/** The stored tab when the profile still sees it, else the first one. */
export function startTab(stored: string | null, tabs: readonly ConnectionTab[]): ConnectionTab {
  const found = tabs.find((tab) => tab === stored);
  return found ?? (tabs.includes("wa") ? "wa" : (tabs[0] ?? "wa"));
}

export interface TabSummary {
  t: string;
  /** "mal" for a fault, "atento" for something to look at; none when all is well. */
  tono?: "mal" | "atento";
  /** The page may switch to this tab by itself. */
  atencion: boolean;
}

const fine = (t: string): TabSummary => ({ t, atencion: false });

export function gmailSummary(accounts: readonly GmailAccount[] | "failed"): TabSummary {
  if (accounts === "failed") return fine("No disponible en esta caja");
  const first = accounts[0];
  if (!first) return fine("Sin conectar");
  if (first.status === "connected") {
    return fine(`${first.email_address} · ${V3_LEVELS[gmailLevel(first.scopes)].label}`);
  }
  return { t: `${first.email_address} · vuelve a entrar`, tono: "atento", atencion: true };
}

export const telegramSummary = (status: TelegramStatus): TabSummary =>
  fine(status.linked ? "Vinculado" : "Sin vincular");

export const WA_NOT_ADMIN: TabSummary = fine("Lo conecta quien administra la caja");

export interface TabChoice {
  tab: ConnectionTab;
  /** The user chose a tab on this page: nothing switches by itself any more. */
  picked: boolean;
  /** The one automatic switch already happened (or had nothing to do). */
  switched: boolean;
}

export type Summaries = Partial<Record<ConnectionTab, TabSummary | "loading">>;

/**
 * Once every tab's summary has come, the page moves to the first tab that asks for attention, a
 * single time and only while the user has not picked one.
 */
export function autoSwitch(
  choice: TabChoice,
  summaries: Summaries,
  tabs: readonly ConnectionTab[],
): TabChoice {
  if (choice.picked || choice.switched) return choice;
  if (tabs.some((tab) => summaries[tab] === undefined || summaries[tab] === "loading")) {
    return choice;
  }
  const first = tabs.find((tab) => {
    const summary = summaries[tab];
    return summary !== undefined && summary !== "loading" && summary.atencion;
  });
  return { tab: first ?? choice.tab, picked: false, switched: true };
}

export const pickTab = (_choice: TabChoice, tab: ConnectionTab): TabChoice => ({
  tab,
  picked: true,
  switched: true,
});

/** Up and Down move between the tabs, stopping at either end. */
export function tabByArrow(
  tab: ConnectionTab,
  key: string,
  tabs: readonly ConnectionTab[],
): ConnectionTab | null {
  const at = tabs.indexOf(tab);
  if (key === "ArrowDown" && at < tabs.length - 1) return tabs[at + 1] ?? null;
  if (key === "ArrowUp" && at > 0) return tabs[at - 1] ?? null;
  return null;
}
