// A screen that pages or sorts a read keeps the answer it shows until the next one lands, as long
// as the same profile reads: a switch drops it, so nothing of the profile before stays in view.
import { useState } from "react";
import { useSessionScope } from "./boxQuery";

export function useKeptAnswer<T>(answer: T | undefined): T | undefined {
  const scope = useSessionScope();
  const [kept, setKept] = useState<{ scope: string; answer: T } | null>(null);
  if (answer !== undefined && (kept?.answer !== answer || kept.scope !== scope))
    setKept({ scope, answer });
  if (answer !== undefined) return answer;
  return kept?.scope === scope ? kept.answer : undefined;
}
