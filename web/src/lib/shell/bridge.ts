// The page's way to the native side. The shell injects `window.__QUORBEL__` before any
// page script runs; its presence is what "running in the shell" means.

export type EventHandler<T = unknown> = (event: { event: string; payload: T }) => void;

interface NativeBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: EventHandler): () => void;
  onQuit?(handler: () => Promise<unknown> | unknown): () => void;
  label: string;
}

declare global {
  interface Window {
    __QUORBEL__?: NativeBridge;
  }
}

function bridge(): NativeBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__QUORBEL__;
}

/** True when the page runs inside the desktop shell rather than a plain browser. */
export function inShell(): boolean {
  return bridge() !== undefined;
}

/** The label of the window this page runs in ("main", "popover", "toast"), or undefined. */
export function currentWindowLabel(): string | undefined {
  return bridge()?.label;
}

/** Calls a native command; rejects with an Error whose message is the native error text. */
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const native = bridge();
  if (!native) throw new Error(`Command ${command} needs the Quorbel app.`);
  return (await native.invoke(command, args)) as T;
}

/** Listens for a named event from the native side; resolves to a function that stops listening. */
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<() => void> {
  const native = bridge();
  if (!native) return () => {};
  return native.listen(event, handler as EventHandler);
}

/**
 * Runs `handler` when the app is about to quit; the app waits (a few seconds at most) for the
 * promise it returns. Outside the shell it never runs. Answers a function that removes it.
 */
export function onQuit(handler: () => Promise<unknown> | unknown): () => void {
  return bridge()?.onQuit?.(handler) ?? (() => {});
}
