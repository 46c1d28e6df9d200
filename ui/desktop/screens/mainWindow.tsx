// The v3 screens as the main window places them, naming the assistant as its configuration does.
import { useAssistantConfig } from "../../shell/client";
import { ConfirmCard } from "./ConfirmCard";
import { DesktopSection } from "./DesktopSection";

export function MainConfirmCard() {
  return <ConfirmCard agente={useAssistantConfig().config.name} />;
}

export function MainDesktopSection() {
  return <DesktopSection agente={useAssistantConfig().config.name} />;
}
