import type { ReactNode } from "react";
import { createPortal } from "react-dom";

/**
 * Draws its children in the body: layers placed against the window (drag overlays, sheets),
 * whatever the element they belong to is laid out in.
 */
export function InBody({ children }: { children: ReactNode }) {
  return typeof document === "undefined" ? null : createPortal(children, document.body);
}
