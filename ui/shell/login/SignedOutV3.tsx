import { useEffect, useState, type ReactNode } from "react";
import { readBoxStatus } from "./boxStatus";
import { quickGetSession } from "../kiosk";
import { assistantName, spaceOwner } from "./names";
import { profileList, type LoginProfile } from "./roles";
import type { SignInCallbacks } from "./types";
import { V3LoginPage } from "./V3LoginPage";

/** What the v3 kiosk page is given to draw itself inside the signed-out frame. */
export interface V3KioskSlotProps {
  owner: string;
  agentName: string;
  onLoginRequest(): void;
}

export interface SignedOutV3Props extends SignInCallbacks {
  dark: boolean;
  /** Show the kiosk page instead of the login page. */
  kiosko: boolean;
  agentName?: string;
  profiles: readonly LoginProfile[];
  /** The kiosk page's "Iniciar sesión". */
  onLoginRequest(): void;
  /** Back from the login page to the kiosk page, where the use case has one. */
  onBackToKiosk?: () => void;
  /** The v3 title bar without its detail; without it the window's own decorations stand alone. */
  titleBar?: ReactNode;
  /** The room the title bar takes at the top of the window (it floats over the page). */
  titleBarHeight?: number;
  /** The v3 kiosk page; while none is given the login page shows in its place. */
  renderKiosk?: (props: V3KioskSlotProps) => ReactNode;
}

interface Names {
  statusOwner: unknown;
  kioskWorkspace: unknown;
  kioskAgent: unknown;
}

/** Reads, once, the two signed-out answers that name the space and the assistant. */
function useSignedOutNames(): Names {
  const [names, setNames] = useState<Names>({
    statusOwner: null,
    kioskWorkspace: null,
    kioskAgent: null,
  });
  useEffect(() => {
    let live = true;
    const update = (patch: Partial<Names>) => {
      if (live) setNames((now) => ({ ...now, ...patch }));
    };
    // Without a session the status is read with a plain request; either answer may be missing.
    void readBoxStatus().then((status) => {
      if (status) update({ statusOwner: status.owner_name });
    });
    quickGetSession()
      .then((session) =>
        update({
          kioskWorkspace: session.workspace?.name,
          kioskAgent: session.workspace?.agent_name,
        }),
      )
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return names;
}

/** The v3 design's signed-out frame: its title bar, and below it the kiosk page or the login page. */
export function SignedOutV3({
  dark,
  kiosko,
  agentName,
  profiles,
  onLoginRequest,
  onBackToKiosk,
  onLoginAdmin,
  onLoginPin,
  onVerify2FA,
  titleBar,
  titleBarHeight = 0,
  renderKiosk,
}: SignedOutV3Props) {
  const list = profileList(profiles);
  const names = useSignedOutNames();
  const owner = spaceOwner(names.statusOwner, list, names.kioskWorkspace);
  const agent = assistantName(names.kioskAgent, agentName);
  return (
    <div className="v3 fixed inset-0 flex flex-col" data-tema={dark ? undefined : "claro"}>
      {titleBar}
      <div className="relative min-h-0 flex-1" style={{ marginTop: titleBarHeight }}>
        {kiosko && renderKiosk ? (
          renderKiosk({ owner, agentName: agent, onLoginRequest })
        ) : (
          <V3LoginPage
            profiles={list}
            espacio={owner}
            agente={agent}
            onLoginAdmin={onLoginAdmin}
            onLoginPin={onLoginPin}
            onVerify2FA={onVerify2FA}
            onVolver={onBackToKiosk}
          />
        )}
      </div>
    </div>
  );
}
