// The ritual's learning and smart-home steps, one set per first run. IDENTITY and IOT take the
// ritual's props as they come. The web site's reading outlives its step (the user goes on while the
// box reads, and the last step waits for it), so the set keeps it for the whole ritual and hands the
// ritual what it found even after the step was left.
import { useEffect, useState } from "react";
import { RitualIotStep } from "./iot/RitualIotStep";
import { IdentityStep } from "./learning/IdentityStep";
import { curateWebsite, WebsiteLearning, type Fetcher } from "./learning/learning";
import { WebsiteStep } from "./learning/WebsiteStep";
import type { RitualStepProps, RitualSteps } from "./ritual/seam";

export interface RitualStepSet {
  steps: RitualSteps;
  /** Stops the site's reading; a later BIZ_WEBSITE starts a new one. */
  dispose(): void;
}

export function createRitualSteps(options: { fetcher?: Fetcher } = {}): RitualStepSet {
  const { fetcher } = options;
  let reading: WebsiteLearning | null = null;
  let stopListening: () => void = () => undefined;
  // The props of the step's last showing: the ritual's setters, valid while the ritual is mounted.
  let ritual: RitualStepProps | null = null;
  let shown = false;
  let session: string | null = null;

  const siteReading = () => {
    if (reading) return reading;
    const site = new WebsiteLearning({
      fetcher,
      onPreauthId: (id) => {
        session = id;
        ritual?.setPreauthId(id);
      },
      // A reading that ends after the step was left must not take the orb from the later steps.
      onOrb: (state) => {
        if (shown) ritual?.setOrbState(state);
      },
    });
    let phase = site.getState().phase;
    stopListening = site.subscribe(() => {
      const state = site.getState();
      if (state.phase === phase || !ritual) return;
      phase = state.phase;
      ritual.setWebsiteReading(phase === "learning");
      const { profile } = state;
      const id = session;
      if (phase === "ready" && profile && id) {
        ritual.setWebsiteProfile(profile);
        ritual.setCurate((kept) =>
          curateWebsite(id, profile, kept.items, fetcher).then(() => undefined),
        );
      } else if (phase !== "error") {
        // A new reading, or the site dropped: nothing of an earlier one is kept.
        ritual.setWebsiteProfile(null);
        ritual.setCurate(null);
      }
    });
    reading = site;
    return site;
  };

  function RitualWebsiteStep(props: RitualStepProps) {
    ritual = props;
    const site = siteReading();
    useEffect(() => {
      shown = true;
      return () => {
        shown = false;
      };
    }, []);
    return (
      <WebsiteStep
        learning={site}
        accent={props.accent}
        onDone={props.onDone}
        onSkip={props.onSkip}
      />
    );
  }

  return {
    steps: { IDENTITY: IdentityStep, BIZ_WEBSITE: RitualWebsiteStep, IOT: RitualIotStep },
    dispose() {
      stopListening();
      reading?.dispose();
      reading = null;
    },
  };
}

/** One set of steps for the ritual that calls it, dropped with that ritual. */
export function useRitualSteps(): RitualSteps {
  const [set] = useState(() => createRitualSteps());
  useEffect(() => () => set.dispose(), [set]);
  return set.steps;
}
