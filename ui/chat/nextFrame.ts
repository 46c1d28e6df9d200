// Work that only needs to be on screen by the next frame. A hidden window gets no frames, so a
// timer stands in for one there; whichever comes first runs the work, once.
const FALLBACK_MS = 100;

/** Runs `work` once, at the next animation frame; the returned function cancels it. */
export function onNextFrame(work: () => void): () => void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    cancel();
    work();
  };
  const frame = typeof requestAnimationFrame === "function" ? requestAnimationFrame(run) : null;
  const timer = setTimeout(run, FALLBACK_MS);
  function cancel() {
    if (frame !== null) cancelAnimationFrame(frame);
    clearTimeout(timer);
  }
  return () => {
    done = true;
    cancel();
  };
}
