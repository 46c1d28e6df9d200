/**
 * Runs code that makes React throw during render. React's development build re-dispatches that
 * error as a window "error" event, which the test runner would otherwise report as unhandled.
 */
export function withRenderErrorsExpected<T>(run: () => T): T {
  const swallow = (event: ErrorEvent) => event.preventDefault();
  window.addEventListener("error", swallow);
  try {
    return run();
  } finally {
    window.removeEventListener("error", swallow);
  }
}
