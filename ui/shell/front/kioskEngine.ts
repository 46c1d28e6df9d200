// The kiosk pages run a voice engine of their own, with the kiosk session's request function and
// the box's quick/ paths. The engine comes in through a factory so that a page can be given
// another one (a scripted engine in tests).
import type { ComponentType } from "react";
import {
  useVoiceEngine,
  type VoiceAttachment,
  type VoiceConversationEntry,
  type VoiceEngineOperations,
  type VoiceEngineState,
} from "../../voice";
import { asFileRef, type ChatFileRef, type VoiceTurn } from "../../chat";
import type { Fetcher } from "../client";
import { kioskFetch } from "../kiosk";
import type { DesktopSettingsPanelProps } from "../../desktop";

export interface KioskEngineOptions {
  fetcher: Fetcher;
  transcribePath: string;
  chatPath: string;
  synthesizePath: string;
  muted: boolean;
  think: boolean;
}

export type KioskEngine = VoiceEngineState & VoiceEngineOperations;

/** A hook that runs one engine with these options for as long as its page is mounted. */
export type UseKioskEngine = (options: KioskEngineOptions) => KioskEngine;

export const KIOSK_ENGINE_PATHS = {
  fetcher: kioskFetch,
  transcribePath: "/quick/voice/transcribe",
  chatPath: "/quick/chat/stream",
  synthesizePath: "/quick/voice/synthesize",
} as const;

/** The voice engine of ui/voice, run with the kiosk page's options. */
export const useKioskVoiceEngine: UseKioskEngine = (options) => useVoiceEngine(options);

/** The engine's entries as the conversation list shows them. */
export function voiceTurns(entries: readonly VoiceConversationEntry[]): VoiceTurn[] {
  return entries.map((entry) => ({
    id: entry.id,
    role: entry.role,
    content: entry.content,
    attachments: entry.attachments?.map((attachment) => ({
      name: attachment.name,
      type: attachment.mime,
      base64: attachment.kind === "image" ? attachment.base64 : undefined,
    })),
    files: entry.files?.map(asFileRef).filter((file): file is ChatFileRef => file !== null),
  }));
}

/**
 * Whether the spoken exchange has begun. Files attached and not yet sent sit in the conversation as
 * the one entry the engine lets the user remove; alone, they are no turn of it.
 */
export const hasTurns = (entries: readonly VoiceConversationEntry[]) =>
  entries.some((entry) => !entry.removable);

/** The attachment a chip of the conversation stands for: the newest of that name, sent or not. */
export function findAttachment(
  engine: Pick<VoiceEngineState, "attachments" | "conversation">,
  name: string,
): VoiceAttachment | undefined {
  const sent = engine.conversation.flatMap((turn) => turn.attachments ?? []);
  return [...sent, ...engine.attachments].reverse().find((attachment) => attachment.name === name);
}

/** What a kiosk page places for the desktop agent, each inside the host only. */
export interface ClassicKioskMounts {
  /** The kiosk channel's socket for the box's desktop actions; draws nothing. */
  KioskActionSocket?: ComponentType;
  /** Asks before each desktop action the box wants. */
  DesktopConfirmDialog?: ComponentType;
  DesktopSettingsPanel?: ComponentType<DesktopSettingsPanelProps>;
}
