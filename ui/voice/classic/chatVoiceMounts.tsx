// The classic chat input bar's two voice buttons as the chat page places them: the voice note sends
// its text as the user's message; "Conversación por voz" opens the overlay over the chat's own send
// and speech queue.
import { AudioLines } from "lucide-react";
import { useState } from "react";
import type { TtsQueue } from "../useTtsQueue";
import { VoiceConversationOverlay } from "./VoiceConversationOverlay";
import { VoiceNoteButton } from "./VoiceNoteButton";

/** What the chat page hands its voice buttons (structurally the chat's own props). */
export interface ChatVoiceMountProps {
  send(text: string): boolean;
  sendMessage(
    text: string,
    voice?: string | null,
    onAudio?: ((chunk: string) => void) | null,
  ): Promise<void>;
  tts: TtsQueue;
  /** The profile's voice, else the default preset. */
  voiceId: string;
  /** An answer is on its way; a note taken now would find the chat not taking it. */
  busy?: boolean;
}

export function ChatVoiceNote(props: ChatVoiceMountProps) {
  return <VoiceNoteButton onSend={(text) => void props.send(text)} disabled={props.busy} />;
}

export function ChatVoiceConversation(props: ChatVoiceMountProps) {
  const [open, setOpen] = useState(false);
  const { tts } = props;
  return (
    <>
      <button
        type="button"
        aria-label="Conversación por voz"
        title="Conversación por voz"
        onClick={() => setOpen(true)}
        className="rounded-vel-md p-2 text-vel-text-secondary hover:bg-vel-surface-hover"
      >
        <AudioLines aria-hidden className="h-4 w-4" />
      </button>
      {open && (
        <VoiceConversationOverlay
          onClose={() => setOpen(false)}
          sendMessage={(text, voice, onAudio) => props.sendMessage(text, voice, onAudio)}
          addToQueue={tts.addToQueue}
          isPlaying={tts.isPlaying}
          stopTTS={tts.stop}
          setOnQueueEmpty={tts.setOnQueueEmpty}
          markStreamFinished={tts.markStreamFinished}
          voiceId={props.voiceId}
        />
      )}
    </>
  );
}
