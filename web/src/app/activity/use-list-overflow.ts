// Whether the list card's content is taller than the card, measured again on every resize
// or change of its content.

import { useEffect, useState, type RefObject } from "react";

export function useListOverflow(ref: RefObject<HTMLElement | null>): boolean {
  const [overflows, setOverflows] = useState(false);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setOverflows(el.scrollHeight - el.clientHeight > 1);
    measure();
    const resize = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    resize?.observe(el);
    const mutation = typeof MutationObserver === "undefined" ? null : new MutationObserver(measure);
    mutation?.observe(el, { childList: true, subtree: true });
    return () => {
      resize?.disconnect();
      mutation?.disconnect();
    };
  }, [ref]);
  return overflows;
}
