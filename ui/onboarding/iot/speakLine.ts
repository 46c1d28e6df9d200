// The full-screen wizard's voice: one line through the box's synthesis in the account's voice.
import { apiFetch, apiUrl } from "../../shell/client";
import { isVoiceMuted, playUrl } from "../../voice";

/** Speaks a line and resolves once it has been heard; rejects when it could not be spoken. */
export async function speakLine(text: string, voiceId: string): Promise<void> {
  if (isVoiceMuted()) return;
  const form = new FormData();
  form.append("text", text);
  form.append("lang", "es");
  if (voiceId) form.append("voice", voiceId);
  const response = await apiFetch(apiUrl("voice/synthesize"), { method: "POST", body: form });
  if (!response.ok) throw new Error(`synthesis ${response.status}`);
  const audio = await response.blob();
  if (audio.size === 0) throw new Error("no audio");
  const url = URL.createObjectURL(audio);
  try {
    await playUrl(url).done;
  } finally {
    URL.revokeObjectURL(url);
  }
}
