// The smart-home set-up as a full screen, for a home box whose set-up is still pending when its
// administrator signs in: the account's calls and socket, and the account's voice.
import { useCallback, useMemo } from "react";
import { useThemePreset } from "../../shell/theme";
import { IotWizard } from "./IotWizard";
import type { IotSetupOptions } from "./iotSetup";
import { speakLine } from "./speakLine";
import { FULL_SCREEN_LINES } from "./words";

export interface IotSetupWizardProps {
  /** Ends the wizard, completed or skipped (`markIoTSetupComplete`). */
  onComplete(): void;
  /** The account's voice for the spoken lines. */
  voiceId: string;
  /** For tests: the set-up's client and socket, and the voice. */
  setupOptions?: IotSetupOptions;
  speak?(text: string): Promise<unknown>;
}

export function IotSetupWizard({ onComplete, voiceId, setupOptions, speak }: IotSetupWizardProps) {
  const { theme } = useThemePreset();
  const accent = theme.preview[1] ?? "#3b82f6";
  const say = useCallback(
    (text: string) => (speak ? speak(text) : speakLine(text, voiceId)),
    [speak, voiceId],
  );
  const options = useMemo(() => setupOptions ?? {}, [setupOptions]);
  return (
    <section
      aria-label="Configura tu hogar"
      className="fixed inset-0 z-50 flex items-center justify-center overflow-y-auto p-6 text-zinc-100"
      style={{ background: "#050608" }}
    >
      <IotWizard
        setupOptions={options}
        lines={FULL_SCREEN_LINES}
        speak={say}
        holdUntilSpoken
        accent={accent}
        onFinished={() => onComplete()}
      />
    </section>
  );
}
