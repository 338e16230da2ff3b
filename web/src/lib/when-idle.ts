/**
 * Runs `run` once the page is idle, and at the latest after `timeout` ms. Where the engine has
 * no idle callback, it runs after `fallback` ms instead.
 */
export function whenIdle(run: () => void, timeout: number, fallback: number): void {
  if (typeof requestIdleCallback === "function") requestIdleCallback(run, { timeout });
  else setTimeout(run, fallback);
}
