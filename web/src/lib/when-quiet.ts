// Work the page can do at any moment, held back while the user is at it: a task that holds the
// page for a tenth of a second is unseen in a pause, and a click or key waiting behind it is not.

const INPUT = ["pointerdown", "keydown", "wheel", "touchstart"] as const;

/**
 * Runs `run` once, `after` ms from now or later: at the first moment no input has come for
 * `quiet` ms. Returns what cancels it.
 */
export function whenQuiet(run: () => void, after: number, quiet: number, target: Window = window): () => void {
  let lastInput = -Infinity;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const heard = () => {
    lastInput = performance.now();
  };
  const stop = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    for (const kind of INPUT) target.removeEventListener(kind, heard, true);
  };
  const check = () => {
    const wait = lastInput + quiet - performance.now();
    if (wait > 0) {
      timer = setTimeout(check, wait);
      return;
    }
    stop();
    run();
  };
  for (const kind of INPUT) target.addEventListener(kind, heard, { capture: true, passive: true });
  timer = setTimeout(check, after);
  return stop;
}
