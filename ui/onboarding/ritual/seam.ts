// The places the learning steps and the smart-home step plug into. A step without a component
// here moves straight on when it comes up.
import type { ComponentType } from "react";
import type { Glimpse, UseCase, WebsiteProfile } from "./steps";
import type { OrbState } from "../../shell/orbs";

export type PluggedStep = "IDENTITY" | "BIZ_WEBSITE" | "IOT";

/** A fact of the mail's glimpse as the review left it, still with the box's category. */
export interface KeptFact {
  text: string;
  category: string;
}

/** What the review kept: the facts (edited, emptied ones dropped) and the site's items. */
export interface Kept {
  facts: KeptFact[];
  items: string[];
}

export interface RitualStepProps {
  useCase: UseCase;
  preauthId: string | null;
  setPreauthId(id: string | null): void;
  /** The ritual's speech, with its voice. */
  speak(text: string): Promise<boolean>;
  prefetch(text: string): void;
  setOrbState(state: OrbState): void;
  /** The accent colour of the chosen theme. */
  accent: string;
  setGlimpse(glimpse: Glimpse | null): void;
  setWebsiteProfile(profile: WebsiteProfile | null): void;
  /** Whether the website is still being read: the last step waits for it a while. */
  setWebsiteReading(reading: boolean): void;
  /** What to send back to the learning session just before the registration (kept facts, items). */
  setCurate(curate: ((kept: Kept) => Promise<void>) | null): void;
  onDone(): void;
  onSkip(): void;
}

export type RitualSteps = Partial<Record<PluggedStep, ComponentType<RitualStepProps>>>;

export const isPluggedStep = (step: string): step is PluggedStep =>
  step === "IDENTITY" || step === "BIZ_WEBSITE" || step === "IOT";
