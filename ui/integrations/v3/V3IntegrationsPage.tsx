// The v3 page "Conexiones": one tab per channel with its one-line summary, the tab kept across
// visits, one automatic switch to a tab that asks for attention, 4.5 s toasts and one confirmation.
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type ComponentType,
  type KeyboardEvent,
} from "react";
import type { UseAuth } from "../../shell/client";
import {
  useV3Toasts,
  V3ConfirmCard,
  type V3Confirmation,
  type V3ToastOptions,
} from "../../shell/v3kit";
import { readStorage, writeStorage } from "../../platform";
import { integrationsRequest, readGmailAccounts, readStatus } from "../api";
import type { FlowTimers } from "../linkFlow";
import {
  autoSwitch,
  gmailSummary,
  pickTab,
  startTab,
  TAB_KEY,
  TAB_LABELS,
  tabByArrow,
  tabsFor,
  telegramSummary,
  WA_NOT_ADMIN,
  type ConnectionTab,
  type Summaries,
  type TabChoice,
  type TabSummary,
} from "../summaries";
import { V3Gmail } from "./V3Gmail";
import { V3Telegram } from "./V3Telegram";
import "../integrations.css";

export const TOAST_LIFETIME_MS = 4_500;

/** What every tab gets from the page. */
export interface V3ConnectionTabProps {
  auth: UseAuth;
  avisa(text: string, options?: V3ToastOptions): void;
  /** Asks before a dangerous action, in the page's one confirmation card. */
  confirma(request: V3Confirmation): void;
  /** Something changed: the summaries are read again. */
  onCambio(): void;
}

/** A tab another area builds: its page and how its summary line is read. */
export interface V3ConnectionTabMount {
  Tab: ComponentType<V3ConnectionTabProps>;
  summary(): Promise<TabSummary>;
}

export interface V3IntegrationsMounts {
  wa?: V3ConnectionTabMount;
  api?: V3ConnectionTabMount;
}

export interface V3IntegrationsPageProps {
  auth: UseAuth;
  mounts?: V3IntegrationsMounts;
  /** The polls' timers, for tests that fire them by hand. */
  timers?: FlowTimers;
}

const NO_SUMMARY: TabSummary = { t: "", atencion: false };

async function readGmailSummary(): Promise<TabSummary> {
  try {
    return gmailSummary(readGmailAccounts(await integrationsRequest("integrations/gmail/")));
  } catch {
    return gmailSummary("failed");
  }
}

async function readTelegramSummary(): Promise<TabSummary> {
  try {
    return telegramSummary(readStatus(await integrationsRequest("auth/telegram/status")));
  } catch {
    return { t: "No pude leerlo", tono: "mal", atencion: false };
  }
}

export function V3IntegrationsPage({ auth, mounts = {}, timers }: V3IntegrationsPageProps) {
  const tabs = tabsFor(auth.isAdmin);
  const [choice, setChoice] = useState<TabChoice>(() => ({
    tab: startTab(readStorage(TAB_KEY), tabs),
    picked: false,
    switched: false,
  }));
  const [summaries, setSummaries] = useState<Summaries>({});
  const [asking, setAsking] = useState<V3Confirmation | null>(null);
  const toasts = useV3Toasts({ duracion: TOAST_LIFETIME_MS });
  const generation = useRef(0);
  const buttons = useRef(new Map<ConnectionTab, HTMLButtonElement>());

  const readers: Record<ConnectionTab, (() => Promise<TabSummary>) | null> = {
    wa: auth.isAdmin ? (mounts.wa?.summary ?? null) : () => Promise.resolve(WA_NOT_ADMIN),
    gmail: readGmailSummary,
    tg: readTelegramSummary,
    api: mounts.api?.summary ?? null,
  };
  const readersRef = useRef(readers);
  readersRef.current = readers;
  const tabsKey = tabs.join(",");

  const refresh = useCallback(() => {
    generation.current += 1;
    const mine = generation.current;
    for (const tab of tabsKey.split(",") as ConnectionTab[]) {
      const read = readersRef.current[tab];
      if (!read) {
        setSummaries((now) => ({ ...now, [tab]: NO_SUMMARY }));
        continue;
      }
      setSummaries((now) => (now[tab] ? now : { ...now, [tab]: "loading" }));
      void read()
        .catch((): TabSummary => ({ t: "No pude leerlo", tono: "mal", atencion: false }))
        .then((summary) => {
          if (mine === generation.current) setSummaries((now) => ({ ...now, [tab]: summary }));
        });
    }
  }, [tabsKey]);
  useEffect(() => refresh(), [refresh]);

  useEffect(() => {
    setChoice((now) => autoSwitch(now, summaries, tabs));
    // `tabs` follows `tabsKey`.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the tab list is keyed by its text
  }, [summaries, tabsKey]);

  const choose = (tab: ConnectionTab) => {
    writeStorage(TAB_KEY, tab);
    setChoice((now) => pickTab(now, tab));
  };
  const onKey = (event: KeyboardEvent<HTMLButtonElement>) => {
    const next = tabByArrow(choice.tab, event.key, tabs);
    if (!next) return;
    event.preventDefault();
    choose(next);
    buttons.current.get(next)?.focus();
  };

  const tabProps: V3ConnectionTabProps = {
    auth,
    avisa: toasts.avisa,
    confirma: setAsking,
    onCambio: refresh,
  };
  const current = tabs.includes(choice.tab) ? choice.tab : (tabs[0] ?? "wa");
  const Wa = mounts.wa?.Tab;
  const Api = mounts.api?.Tab;

  return (
    <div className="int-page">
      <header className="int-head">
        <h1 className="fd">Conexiones</h1>
        <p className="int-note">Lo que se conecta con Velmora: tus canales y otros programas</p>
      </header>
      <div className="int-body">
        <div
          className="int-tabs"
          role="tablist"
          aria-orientation="vertical"
          aria-label="Conexiones"
        >
          {tabs.map((tab) => {
            const summary = summaries[tab];
            return (
              <button
                key={tab}
                ref={(node) => {
                  if (node) buttons.current.set(tab, node);
                  else buttons.current.delete(tab);
                }}
                type="button"
                role="tab"
                aria-selected={current === tab}
                tabIndex={current === tab ? 0 : -1}
                className={current === tab ? "int-tab on" : "int-tab"}
                onClick={() => choose(tab)}
                onKeyDown={onKey}
              >
                <span className="int-tab-t">{TAB_LABELS[tab]}</span>
                <span
                  className={`int-tab-d${summary && summary !== "loading" && summary.tono ? ` ${summary.tono}` : ""}`}
                >
                  {summary === undefined || summary === "loading" ? "Leyendo…" : summary.t}
                </span>
              </button>
            );
          })}
        </div>
        <div className="int-panel" role="tabpanel" aria-label={TAB_LABELS[current]}>
          {current === "wa" &&
            (Wa && auth.isAdmin ? (
              <Wa {...tabProps} />
            ) : auth.isAdmin ? (
              <p className="int-note">V3WhatsAppTab</p>
            ) : (
              <p className="int-note">{WA_NOT_ADMIN.t}</p>
            ))}
          {current === "gmail" && <V3Gmail {...tabProps} timers={timers} />}
          {current === "tg" && <V3Telegram {...tabProps} timers={timers} />}
          {current === "api" &&
            (Api ? <Api {...tabProps} /> : <p className="int-note">V3ApiTab</p>)}
        </div>
      </div>
      <footer className="int-note">Lo que llega por aquí se queda en tu caja.</footer>
      {toasts.vista}
      <V3ConfirmCard p={asking} onCerrar={() => setAsking(null)} cancelar="Mejor no" />
    </div>
  );
}
