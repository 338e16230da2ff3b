// The small always-on-top window of the compact mode. The page resizes the window itself and
// must not take those resizes for the user's, so a guard is up while it does; and since a
// window manager may grant another size than asked (a tiled or maximised window, a screen
// too small), the user's resizes are told apart by comparing with the size it really granted.

import type { LogicalSize } from "../../lib/shell/window";
import type { DensityMode } from "./resolve-density";

export const COMPACT_SIZE: LogicalSize = { width: 455, height: 340 };
export const RESTORE_SIZE: LogicalSize = { width: 708, height: 720 };
/** Within this of the compact height counts as the page's own size. */
export const SLACK_PX = 8;
export const LEAVE_COMPACT_ABOVE = 580;

export interface WindowPort {
  /** Resizes the window (logical points) and answers its size before, or null. */
  resize(size: LogicalSize): Promise<LogicalSize | null>;
  setSize(size: LogicalSize): Promise<void>;
  setOnTop(flag: boolean): Promise<void>;
  /** The window's inner height once the window manager has answered the last resize. */
  settledHeight(): Promise<number>;
}

export class CompactWindow {
  remembered: LogicalSize | null = null;
  guard = false;
  /** Inner height the window manager gave the compact window. */
  granted = COMPACT_SIZE.height;
  private queue: Promise<void> = Promise.resolve();

  constructor(private readonly port: WindowPort) {}

  /** Operations run one after another, each awaiting its window calls in order. */
  private run(step: () => Promise<void>): Promise<void> {
    const next = this.queue.then(async () => {
      this.guard = true;
      try {
        await step();
      } finally {
        this.guard = false;
      }
    });
    this.queue = next.catch(() => {});
    return next;
  }

  /** Shrinks to the compact size; `atStart` keeps a size already about compact from being remembered. */
  enter(atStart = false): Promise<void> {
    return this.run(async () => {
      const previous = await this.port.resize(COMPACT_SIZE);
      if (previous && (!atStart || Math.abs(previous.height - COMPACT_SIZE.height) > SLACK_PX)) {
        this.remembered = previous;
      }
      // On top only once the size has settled: from then on a resize is the user's.
      this.granted = await this.port.settledHeight();
      await this.port.setOnTop(true);
    });
  }

  leave(): Promise<void> {
    return this.run(async () => {
      const size = this.remembered ?? RESTORE_SIZE;
      this.remembered = null;
      await this.port.setSize(size);
      await this.port.setOnTop(false);
      await this.port.settledHeight();
    });
  }

  /** A resize of the window; answers the mode to switch to, or null. */
  resized(height: number, mode: DensityMode): DensityMode | null {
    if (this.guard) return null;
    const moved = Math.abs(height - this.granted) > SLACK_PX;
    if (moved) this.remembered = null;
    if (mode === "compact" && moved && height > LEAVE_COMPACT_ABOVE) {
      void this.port.setOnTop(false);
      return "auto";
    }
    return null;
  }
}
