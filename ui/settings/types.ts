// What the two settings pages hand the panels of every area, and the tables other areas fill.
import type { ComponentType } from "react";
import type { UseAuth } from "../shell/client";
import type { TabId } from "../shell/frame";
import type { V3Confirmation, V3Tone } from "../shell/v3kit";
import type { ClassicSectionId, V3SectionId } from "./sections";

/** What a classic settings panel gets. */
export interface ClassicPanelProps {
  auth: UseAuth;
  dark: boolean;
  /** Whether the profile's role is "admin". */
  isAdmin: boolean;
  /** Closes the settings (back to landing). */
  onClose(): void;
}

/** What a v3 settings section gets. */
export interface V3SectionProps {
  /** The assistant's name. */
  agente: string;
  auth: UseAuth;
  onTab(tab: TabId): void;
  /** A short notice; tone "mal" for a failure. */
  avisa(text: string, tono?: Extract<V3Tone, "mal">): void;
  /** Asks before a dangerous action, optionally for the values it needs. */
  pide(request: V3Confirmation): void;
}

/** The sections both pages build themselves; every other one comes from its own area. */
type OwnSection = "profiles" | "security";

/** The classic panel of every other area's section, keyed by section id. */
export type ClassicSettingsPanels = Record<
  Exclude<ClassicSectionId, OwnSection>,
  ComponentType<ClassicPanelProps>
>;

/** The v3 section of every other area, keyed by section id. */
export type V3SettingsSections = Record<
  Exclude<V3SectionId, OwnSection>,
  ComponentType<V3SectionProps>
>;

/** The props either settings page takes from the shells. */
export interface SettingsProps {
  auth: UseAuth;
  dark: boolean;
  onTab(tab: TabId): void;
  /** The section the page opens on ("profiles" from the shell). */
  initialSection: string;
  onClose(): void;
  /** The classic page's panels of the other areas (each shows a placeholder until it lands). */
  panels?: ClassicSettingsPanels;
  /** The v3 page's sections of the other areas. */
  v3Sections?: V3SettingsSections;
}
