// A stand-in for the first-run ritual's home path in the end-to-end specs: IDENTITY, then the IOT
// step, from the set of steps the ritual mounts and with the ritual's props (one session id kept
// between them, the ritual's voice recorded instead of spoken).
import { useState } from "react";
import { createRoot } from "react-dom/client";
import type { RitualStepProps } from "../../../ui/onboarding";
import { createRitualSteps } from "../../../ui/onboarding/ritualSteps";

const record = { spoken: [] as string[], ended: "" };
const { IDENTITY, IOT } = createRitualSteps().steps;

function Ritual() {
  const [step, setStep] = useState<"identity" | "iot" | "end">("identity");
  const [preauthId, setPreauthId] = useState<string | null>(null);
  const end = (how: string) => () => {
    record.ended = how;
    setStep(step === "identity" ? "iot" : "end");
  };
  const props: RitualStepProps = {
    useCase: "home",
    preauthId,
    setPreauthId,
    speak: async (line) => {
      record.spoken.push(line);
      return true;
    },
    prefetch: () => undefined,
    setOrbState: () => undefined,
    accent: "#3b82f6",
    setGlimpse: () => undefined,
    setWebsiteProfile: () => undefined,
    setWebsiteReading: () => undefined,
    setCurate: () => undefined,
    onDone: end("done"),
    onSkip: end("skipped"),
  };
  const Step = step === "identity" ? IDENTITY : step === "iot" ? IOT : undefined;
  return Step ? <Step key={step} {...props} /> : <p>Fin del ritual</p>;
}

export function mount() {
  const root = document.createElement("div");
  document.body.append(root);
  createRoot(root).render(<Ritual />);
}

export const recorded = () => record;
