import { V3Card, V3Loading, V3Row } from "../../../shell/v3kit";
import { microphoneView } from "../microphoneState";
import { useMicrophone } from "../useMicrophone";

/** The computer's microphone: whether the system lets the program use it, and which one. */
export function V3MicrophoneCard() {
  const found = useMicrophone();
  if (!found) {
    return (
      <V3Card h="Micrófono" hint="De esta computadora">
        <V3Loading />
      </V3Card>
    );
  }
  const view = microphoneView(found.state, found.name);
  return (
    <V3Card h="Micrófono" hint="De esta computadora">
      <V3Row t={view.title} d={view.line} insignia={view.badge ?? undefined} />
    </V3Card>
  );
}
