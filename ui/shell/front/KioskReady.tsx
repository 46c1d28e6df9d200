// The classic kiosk page once its session is open: the top bar, the greeting, the orb, the spoken
// conversation or the hint, the pending files, the text bar and the sheets over them.
import { useState } from "react";
import { VoiceMuteSwitch } from "../../voice";
import { ConnectionBubble } from "../notifications";
import type { ClassicKioskPageProps } from "./ClassicKioskPage";
import { HOST_FILE_READERS, type FileReaders } from "./desktopFiles";
import { KIOSK_ENGINE_PATHS, type UseKioskEngine } from "./kioskEngine";
import { kioskOrbSize, timeOfDayGreeting } from "./kioskRules";
import type { KioskWorkspaceNames } from "./kioskSession";
import { QuickToolsSheet, type QuickToolCalls } from "./QuickToolsSheet";
import type { QuickDevice, QuickScene } from "./quickTools";
import { useKioskEvents } from "./useKioskEvents";
import { useKioskIsland, type KioskIsland } from "./useKioskIsland";
import { useMuteNotice, useWindowSize } from "./useKioskView";
import { useVoiceStageFiles, VoiceStage, VoiceStageSheets } from "./VoiceStage";
import { VoiceTextBar } from "./VoiceTextBar";

export interface KioskReadyProps {
  page: ClassicKioskPageProps;
  workspace: KioskWorkspaceNames;
  scenes: QuickScene[];
  devices: QuickDevice[];
  useEngine: UseKioskEngine;
  engineOptions: { muted: boolean; think: boolean };
  think: boolean;
  toggleThink(): void;
  island: KioskIsland;
  tools?: QuickToolCalls;
  readers?: FileReaders;
  now(): Date;
  inHost: boolean;
}

export function KioskReady(props: KioskReadyProps) {
  const { page, workspace, engineOptions, island, readers = HOST_FILE_READERS } = props;
  const engine = props.useEngine({ ...KIOSK_ENGINE_PATHS, ...engineOptions });
  const [toolsOpen, setToolsOpen] = useState(false);
  const files = useVoiceStageFiles(engine, readers);
  const muteNotice = useMuteNotice(engineOptions.muted);
  const size = useWindowSize();

  useKioskIsland({
    island,
    state: engine.state,
    getAmplitude: engine.getAmplitude,
    dark: page.dark,
    themeId: page.themeId,
  });
  useKioskEvents({
    state: engine.state,
    engine,
    onClipboard: files.setClipboard,
    onFile: files.onFile,
    onDragOver: files.setDragging,
  });

  const agentName = workspace.agentName;
  const listenFromOrb = () => {
    if (engine.state === "idle") void engine.startListening();
  };
  const Mounts = page.mounts ?? {};

  return (
    <main
      className={`relative flex min-h-screen flex-col ${
        page.dark ? "bg-zinc-950 text-zinc-100" : "bg-zinc-50 text-zinc-900"
      }`}
    >
      <ConnectionBubble />
      {props.inHost && Mounts.KioskActionSocket && <Mounts.KioskActionSocket />}
      {props.inHost && Mounts.DesktopConfirmDialog && <Mounts.DesktopConfirmDialog />}
      {props.inHost && Mounts.DesktopSettingsPanel && (
        <Mounts.DesktopSettingsPanel
          theme={{
            dark: page.dark,
            toggleDark: page.toggleDark,
            themeId: page.themeId,
            setTheme: page.setTheme,
          }}
        />
      )}

      <header className="flex items-center gap-3 px-5 py-4">
        <p className="flex-1 truncate text-sm font-semibold">{workspace.name}</p>
        <VoiceMuteSwitch />
        <button
          type="button"
          onClick={page.onLoginRequest}
          className="rounded-full bg-black/5 px-4 py-1.5 text-sm font-medium hover:bg-black/10 dark:bg-white/10 dark:hover:bg-white/15"
        >
          Iniciar sesión
        </button>
      </header>
      {muteNotice && (
        <p
          role="status"
          className="mx-auto rounded-full bg-black/70 px-4 py-1.5 text-xs text-white"
        >
          {muteNotice}
        </p>
      )}

      <section className="flex flex-1 flex-col items-center gap-4 px-4 pb-4">
        <VoiceStage
          voice={engine}
          files={files}
          agentName={agentName}
          orbSize={kioskOrbSize(size.width, size.height)}
          onOrb={listenFromOrb}
          scrollsConversation
          greeting={
            <div className="mt-4 text-center">
              <p className="text-xs font-semibold tracking-[0.2em] opacity-70">
                {timeOfDayGreeting(props.now()).toUpperCase()}
              </p>
              <h1 className="mt-1 text-2xl font-semibold">
                Hola, soy {agentName || "el asistente"}
              </h1>
            </div>
          }
        />

        <VoiceTextBar
          processing={engine.state === "processing"}
          hasAttachments={engine.attachments.length > 0}
          think={props.think}
          onToggleThink={props.toggleThink}
          onSend={(text) => {
            void engine.sendText(text);
            return true;
          }}
          onPick={files.onPick}
          attachTitle="Adjuntar archivo"
          thinkTitle={
            props.think
              ? "Pensamiento profundo: activado"
              : "Pensamiento profundo (razona antes de responder)"
          }
          pickerTestId="kiosk-file-picker"
        />
        <button
          type="button"
          onClick={() => setToolsOpen(true)}
          className="text-sm font-medium text-accent underline-offset-4 hover:underline"
        >
          Herramientas rápidas
        </button>
      </section>

      {toolsOpen && (
        <QuickToolsSheet
          scenes={props.scenes}
          devices={props.devices}
          calls={props.tools}
          onClose={() => setToolsOpen(false)}
        />
      )}
      <VoiceStageSheets files={files} />
    </main>
  );
}
