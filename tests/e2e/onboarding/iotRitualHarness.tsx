// A stand-in for the first-run ritual's home path in the end-to-end specs: IDENTITY, then the IOT
// step, plugged in as the ritual will plug them (one session id kept between them, the ritual's
// voice recorded instead of spoken).
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { IdentityStep, RitualIotStep } from "../../../ui/onboarding";

const record = { spoken: [] as string[], ended: "" };

function Ritual() {
  const [step, setStep] = useState<"identity" | "iot" | "end">("identity");
  const [preauthId, setPreauthId] = useState<string | null>(null);
  const speak = async (line: string) => void record.spoken.push(line);
  if (step === "identity") {
    return (
      <IdentityStep
        useCase="home"
        accent="#3b82f6"
        speak={speak}
        onPreauthId={setPreauthId}
        onNext={() => setStep("iot")}
      />
    );
  }
  if (step === "iot") {
    const end = (how: string) => () => {
      record.ended = how;
      setStep("end");
    };
    return (
      <RitualIotStep
        preauthId={preauthId}
        onPreauthId={setPreauthId}
        speak={speak}
        accent="#3b82f6"
        onDone={end("done")}
        onSkip={end("skipped")}
      />
    );
  }
  return <p>Fin del ritual</p>;
}

export function mount() {
  const root = document.createElement("div");
  document.body.append(root);
  createRoot(root).render(<Ritual />);
}

export const recorded = () => record;
