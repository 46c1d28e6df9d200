// The providers around the main window's app, outermost first. The design is asked on each render,
// so the v3 design's own title bar comes and goes with it.
import { QueryClientProvider } from "@tanstack/react-query";
import { AssistantConfigProvider } from "../shell/client";
import { queryClient } from "../shell/kit";
import { SharedOrbProvider } from "../shell/orbs";
import { AppRoot } from "./AppRoot";
import { isV3Design } from "./design";
import { APP_SLOTS, type AppSlots } from "./slots";

function OwnTitleBar({ useTitleBar }: { useTitleBar: () => void }) {
  useTitleBar();
  return null;
}

export function MainApp({ slots = APP_SLOTS }: { slots?: AppSlots }) {
  const { VoiceBusyProvider } = slots;
  return (
    <QueryClientProvider client={queryClient}>
      <AssistantConfigProvider>
        <SharedOrbProvider>
          <VoiceBusyProvider>
            {isV3Design() && <OwnTitleBar useTitleBar={slots.useOwnTitleBar} />}
            <AppRoot slots={slots} />
          </VoiceBusyProvider>
        </SharedOrbProvider>
      </AssistantConfigProvider>
    </QueryClientProvider>
  );
}
