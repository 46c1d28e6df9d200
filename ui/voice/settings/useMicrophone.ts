import { useEffect, useState } from "react";
import {
  microphoneName,
  microphoneState,
  type AudioInput,
  type MicPermission,
  type MicState,
} from "./microphoneState";

async function askPermission(): Promise<MicPermission> {
  try {
    const status = await navigator.permissions.query({ name: "microphone" as PermissionName });
    return status.state;
  } catch {
    // A web view that cannot tell (no permissions interface, or no such name) has not asked yet.
    return "unknown";
  }
}

async function listInputs(): Promise<AudioInput[]> {
  try {
    const devices = await navigator.mediaDevices.enumerateDevices();
    return devices
      .filter((device) => device.kind === "audioinput")
      .map(({ deviceId, label }) => ({ deviceId, label }));
  } catch {
    return [];
  }
}

/** The microphone's state and name, asked again whenever the system's devices change. */
export function useMicrophone(): { state: MicState; name: string } | null {
  const [found, setFound] = useState<{ state: MicState; name: string } | null>(null);
  useEffect(() => {
    let live = true;
    const look = async () => {
      const [permission, inputs] = await Promise.all([askPermission(), listInputs()]);
      if (live) {
        setFound({ state: microphoneState(permission, inputs), name: microphoneName(inputs) });
      }
    };
    void look();
    const devices = navigator.mediaDevices as MediaDevices | undefined;
    const onChange = () => void look();
    devices?.addEventListener("devicechange", onChange);
    return () => {
      live = false;
      devices?.removeEventListener("devicechange", onChange);
    };
  }, []);
  return found;
}
