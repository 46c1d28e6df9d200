// How far a first run has come, kept in the page's storage while it goes on: a page that loads
// again (its web process lost, say) resumes at the step it had reached with the answers given. The
// password is never kept, so a run that had gone past it goes back to ask for it again.
import type { FormValues } from "./StepForms";
import { STEPS_BY_USE_CASE, stepsFor, type StepId, type UseCase } from "./steps";

export const PROGRESS_KEY = "first_run_progress.v1";

export interface Progress {
  step: StepId;
  values: FormValues;
}

const NEVER_KEPT: ReadonlySet<keyof FormValues> = new Set([
  "password",
  "passwordConfirm",
  "showPassword",
]);

const isUseCase = (value: unknown): value is UseCase =>
  typeof value === "string" && Object.hasOwn(STEPS_BY_USE_CASE, value);

/** The text kept for a step and its answers, the password left out. */
export function progressText(step: StepId, values: FormValues): string {
  const kept = Object.fromEntries(
    Object.entries(values).filter(([key]) => !NEVER_KEPT.has(key as keyof FormValues)),
  );
  return JSON.stringify({ step, values: kept });
}

/**
 * The run to resume from a kept text over the fresh answers `base`, or null when nothing (or
 * nothing this box's first run could have written) is kept. Each answer is taken only with the
 * kind the fresh one has; a step past the password resumes at the password.
 */
export function readProgress(text: string | null, base: FormValues, mode: string): Progress | null {
  if (!text) return null;
  let kept: unknown;
  try {
    kept = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof kept !== "object" || kept === null) return null;
  const { step, values: keptValues } = kept as { step?: unknown; values?: unknown };
  if (typeof keptValues !== "object" || keptValues === null) return null;
  const values: FormValues = { ...base };
  const target = values as unknown as Record<string, unknown>;
  for (const [key, value] of Object.entries(keptValues)) {
    if (!Object.hasOwn(base, key) || NEVER_KEPT.has(key as keyof FormValues)) continue;
    const fresh = target[key];
    const nullable = key === "preauthId" && (value === null || typeof value === "string");
    if (typeof value === typeof fresh || nullable) target[key] = value;
  }
  if (!isUseCase(values.useCase)) return null;
  const order = stepsFor(values.useCase, mode);
  const at = order.indexOf(step as StepId);
  if (at < 0) return null;
  const password = order.indexOf("PASSWORD");
  return { step: password >= 0 && at > password ? "PASSWORD" : order[at], values };
}
