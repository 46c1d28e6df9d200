// The set-up's controller for one mounted wizard, disposed with it.
import { useEffect, useState, useSyncExternalStore } from "react";
import { IotSetup, type IotSetupOptions, type IotSetupState } from "./iotSetup";

export function useIotSetup(options: IotSetupOptions = {}): {
  setup: IotSetup;
  state: IotSetupState;
} {
  const [setup] = useState(() => new IotSetup(options));
  useEffect(() => () => setup.dispose(), [setup]);
  const state = useSyncExternalStore(setup.subscribe, setup.getState);
  return { setup, state };
}
