// The island window's page. It listens before it says hello, and says it three times, so a main
// window that loaded before it, after it or at the same moment answers with everything it shows.
// The page lives as long as the program: the window is only ever hidden.
import { useEffect, useState } from "react";
import { emitIslandHello } from "./bus";
import { Island } from "./Island";
import { createIslandStore } from "./islandStore";

export const HELLO_AT_MS = [0, 500, 1500];

/** Starts a page's store on a see-through window and says hello as the page above describes. */
export function useIslandPageStore<S extends { start(): () => void }>(create: () => S): S {
  const [store] = useState(create);
  useEffect(() => {
    document.documentElement.style.background = "transparent";
    document.body.style.background = "transparent";
    const stop = store.start();
    const timers = HELLO_AT_MS.map((ms) => window.setTimeout(emitIslandHello, ms));
    return () => {
      stop();
      timers.forEach((timer) => window.clearTimeout(timer));
    };
  }, [store]);
  return store;
}

export function IslandPage() {
  const store = useIslandPageStore(createIslandStore);
  return <Island store={store} />;
}
