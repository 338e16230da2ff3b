import { useLayoutEffect, type RefObject } from "react";

/** Rows this far outside the scrolled view still carry their names, so a short scroll still animates. */
const MARGIN = "300px 0px";

/**
 * Gives each row its view-transition name ("todo-<id>") only while it is on screen or near it:
 * a transition captures every named element, and hundreds of rows off screen made one take
 * seconds. Where the engine cannot tell what is shown, every row is named.
 */
export function useShownNames(list: RefObject<HTMLElement | null>, rowsKey: unknown): void {
  useLayoutEffect(() => {
    const root = list.current;
    if (!root) return;
    const rows = [...root.querySelectorAll<HTMLElement>("[data-todo-id]")];
    const name = (el: HTMLElement, on: boolean) => {
      el.style.viewTransitionName = on ? `todo-${el.getAttribute("data-todo-id")}` : "";
    };
    if (typeof IntersectionObserver === "undefined") {
      for (const el of rows) name(el, true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) name(entry.target as HTMLElement, entry.isIntersecting);
      },
      { rootMargin: MARGIN },
    );
    for (const el of rows) observer.observe(el);
    return () => observer.disconnect();
  }, [list, rowsKey]);
}
