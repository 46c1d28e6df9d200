// The island window's page in the v3 design; as the classic one, it listens before it says hello.
import { Isla } from "./Isla";
import { useIslandPageStore } from "./IslandPage";
import { createIslaStore } from "./islaStore";

export function IslaPage() {
  const store = useIslandPageStore(createIslaStore);
  return <Isla store={store} />;
}
