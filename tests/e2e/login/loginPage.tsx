// A stand-in for the main window's signed-out and signed-in routing in the end-to-end specs: the
// real sign-in state drives the real login pages of either design, and a bare signed-in view shows
// who is signed in, locks, and opens the profile switch dialog.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { connectDesktopIdentity } from "../../../ui/app/desktop";
import { useAuth, type UseAuth } from "../../../ui/shell/client";
import { ClassicLoginPage, ProfileSwitchDialog, SignedOutV3 } from "../../../ui/shell/login";

export interface LoginPageOptions {
  design: "classic" | "v3";
  /** Give the v3 login page a way back to the kiosk; the test reads how often it was taken. */
  withKiosk?: boolean;
}

const calls = { backToKiosk: 0 };

function SignedIn({ auth }: { auth: UseAuth }) {
  const [switching, setSwitching] = useState(false);
  return (
    <main>
      <p data-testid="profile">{auth.profile?.name}</p>
      <button type="button" onClick={() => setSwitching(true)}>
        Cambiar de perfil
      </button>
      <button type="button" onClick={() => void auth.logout()}>
        Bloquear
      </button>
      <ProfileSwitchDialog isOpen={switching} onClose={() => setSwitching(false)} auth={auth} />
    </main>
  );
}

function Harness({ design, withKiosk = false }: LoginPageOptions) {
  const auth = useAuth();
  if (auth.isLoading) return <p>Cargando…</p>;
  if (auth.isAuthenticated) return <SignedIn auth={auth} />;
  const signIn = {
    onLoginAdmin: auth.loginAdmin,
    onLoginPin: auth.loginPin,
    onVerify2FA: auth.verify2FA,
  };
  if (design === "classic") {
    return <ClassicLoginPage profiles={auth.profiles} agentName={auth.agentName} {...signIn} />;
  }
  return (
    <SignedOutV3
      dark
      kiosko={false}
      agentName={auth.agentName}
      profiles={auth.profiles}
      onLoginRequest={() => undefined}
      onBackToKiosk={withKiosk ? () => (calls.backToKiosk += 1) : undefined}
      {...signIn}
    />
  );
}

/** Starts the page as the entry does, then shows the harness in a root of its own. */
export function mount(options: LoginPageOptions): void {
  connectDesktopIdentity();
  const container = document.createElement("div");
  container.id = "harness";
  document.body.append(container);
  createRoot(container).render(<Harness {...options} />);
}

export const backToKioskCalls = () => calls.backToKiosk;
