import { Fragment, useRef, useState, type ComponentType, type ReactNode } from "react";
import type { UseAuth } from "../client";
import { useModalFocus } from "../focus";
import { v3RoleLabel } from "../login";
import { useNceStatus, type NceStatus } from "../notifications";
import { setV3Mode, useV3ModeSync } from "../theme";
import { useSilentMode, useVoice, type SilentMode } from "../../voice";
import { titleBarNotices } from "./notices";
import { TITLE_BAR_HEIGHT, V3TitleBar } from "./V3TitleBar";
import { V3Nav } from "./V3Nav";
import { V3VoiceNowBar } from "./V3VoiceNowBar";
import { workspaceRoleOf, type TabId } from "./tabs";
import { useBoxConnection, useRetryCountdown, type BoxConnection } from "./useBoxConnection";
import { usePendingCounts } from "./usePendingCounts";
import { useV3Layout } from "./useV3Layout";
import { useNceVoiceSource } from "./voiceHooks";

/** What a v3 page gets from the shell. */
export interface V3PageProps {
  onTab(tab: TabId): void;
  /** A question for the chat page to send, or null. */
  consulta: string | null;
  /** The chat page took the question. */
  onConsultaHecha(): void;
  /** Asks the assistant from any page: the chat page opens and sends it. */
  onPregunta(text: string): void;
  /** The shell's own nightly-processing state, so a page starts no second watch. */
  nce: NceStatus;
  /** The page's one silent mode, as the shell reads it. */
  silencio: SilentMode;
}

/** The v3 pages by tab; a tab without one shows the shell's children. */
export type V3Pages = Partial<Record<TabId, ComponentType<V3PageProps>>>;

export interface V3ShellProps {
  dark: boolean;
  toggleDark(): void;
  tab: TabId;
  onTab(tab: TabId): void;
  /** The signed-in user's name. */
  nombre: string;
  /** The assistant's name. */
  agente: string;
  /** The tabs the role may stay on; empty for all. */
  permitidas: readonly TabId[];
  /** "Bloquear": back to the kiosk. */
  onBloquear(): void;
  /** "Cerrar sesión". */
  onCerrarSesion(): void;
  /** The `useAuth()` object; its profile keys the pages and names the account's role. */
  auth: UseAuth;
  consulta: string | null;
  onConsultaHecha(): void;
  onPregunta(text: string): void;
  /** The v3 pages of the subsystems that have one. */
  paginas?: V3Pages;
  /** The desktop panel "Esta computadora" opens, until closed. */
  PanelEscritorio?: ComponentType<{ onClose(): void }>;
  /** Shown over the pages, such as the desktop confirmation dialog. */
  encima?: ReactNode;
  /** The classic page of the tab, for a tab with no v3 page. */
  children?: ReactNode;
}

const firstWord = (name: string) => name.trim().split(/\s+/)[0] ?? "";

/** The v3 design's signed-in frame: its own title bar, a side navigation and the tab's page. */
export function V3Shell(props: V3ShellProps) {
  const { dark, toggleDark, tab, onTab, nombre, agente, permitidas, auth, paginas } = props;
  useV3ModeSync(dark, toggleDark);
  const layout = useV3Layout();
  const connection = useBoxConnection();
  const nce = useNceStatus();
  useNceVoiceSource(nce);
  const silent = useSilentMode();
  const counts = usePendingCounts(tab);
  const voice = useVoice();
  const [panelOpen, setPanelOpen] = useState(false);

  const word = firstWord(nombre);

  const role = workspaceRoleOf(auth.workspace, auth.profile);
  const rol =
    role === "owner" ? "Dueño" : v3RoleLabel({ role: auth.profile?.role, workspace_role: role });

  const talk = () => {
    if (voice.state === "idle") void voice.startListening({ chime: true });
    else if (voice.state === "listening") voice.stopRecordingAndProcess();
  };

  const Page = paginas?.[tab];
  const Panel = props.PanelEscritorio;

  return (
    <div
      className="v3"
      data-tema={dark ? "oscuro" : "claro"}
      data-ancho={layout.ancho}
      data-alto={layout.alto}
    >
      <ShellTitleBar
        detalle={word ? `Espacio de ${word}` : undefined}
        connection={connection}
        nce={nce}
        silent={silent}
      />
      <div className="absolute inset-x-0 bottom-0 flex" style={{ top: TITLE_BAR_HEIGHT }}>
        <V3Nav
          tab={tab}
          onTab={onTab}
          permitidas={permitidas}
          counts={counts}
          agente={agente}
          nombre={nombre}
          rol={rol}
          onTalk={talk}
          account={[
            { id: "pc", label: "Esta computadora", run: () => setPanelOpen(true) },
            {
              id: "apariencia",
              label: "Apariencia",
              hint: dark ? "Oscuro" : "Claro",
              run: () => setV3Mode(dark ? "light" : "dark"),
            },
            { id: "bloquear", label: "Bloquear", hint: "Vuelve al kiosko", run: props.onBloquear },
            { id: "salir", label: "Cerrar sesión", run: props.onCerrarSesion },
          ]}
        />
        <main className="relative min-w-0 flex-1 overflow-y-auto">
          {Page ? (
            <Fragment key={auth.profile?.id ?? ""}>
              <Page
                onTab={onTab}
                consulta={props.consulta}
                onConsultaHecha={props.onConsultaHecha}
                onPregunta={props.onPregunta}
                nce={nce}
                silencio={silent}
              />
            </Fragment>
          ) : (
            props.children
          )}
        </main>
      </div>
      <V3VoiceNowBar tab={tab} agente={agente} onInicio={() => onTab("landing")} />
      {props.encima}
      {panelOpen &&
        (Panel ? (
          <Panel onClose={() => setPanelOpen(false)} />
        ) : (
          <DesktopPanelPending onClose={() => setPanelOpen(false)} />
        ))}
    </div>
  );
}

/** The title bar with the shell's notices; only it follows the connection's countdown. */
function ShellTitleBar(props: {
  detalle: string | undefined;
  connection: BoxConnection;
  nce: NceStatus;
  silent: SilentMode;
}) {
  const { connection, nce, silent } = props;
  const reintento = useRetryCountdown(connection.countdown);
  const avisos = titleBarNotices({
    connection: connection.estado,
    reintento,
    nce,
    silent,
    retry: connection.reintentar,
    stopNce: () => void nce.stop(),
    endSilence: () => void silent.disengage(),
  });
  return <V3TitleBar detalle={props.detalle} avisos={avisos} />;
}

/** Where the desktop panel opens until it is given. */
function DesktopPanelPending({ onClose }: { onClose(): void }) {
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog, { onClose, initial: "first" });
  return (
    <div
      ref={dialog}
      role="dialog"
      aria-modal="true"
      aria-label="Esta computadora"
      tabIndex={-1}
      className="fixed inset-0 z-50 flex items-center justify-center"
      style={{ background: "var(--tapa)" }}
    >
      <div className="rounded-2xl p-6" style={{ background: "var(--flota)" }}>
        <h2 className="fd mb-4 text-lg">Esta computadora</h2>
        <button type="button" onClick={onClose} className="cf-btn">
          Cerrar
        </button>
      </div>
    </div>
  );
}
