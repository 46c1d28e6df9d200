// The desktop wiring every page does before its first render. Inside the desktop host the service
// client's device id must be the desktop identity's, the one the box and the desktop agent know this
// machine by; in a plain browser the client keeps its own browser id, so nothing here needs the host.
import { ensureIdentity } from "../desktop";
import { setDesktopIdentityProvider } from "../shell/client";

export function connectDesktopIdentity(): void {
  setDesktopIdentityProvider(async () => ensureIdentity());
}
