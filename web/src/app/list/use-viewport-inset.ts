import { useEffect, useState } from "react";

function measure(): { inset: number; height: number } {
  const viewport = window.visualViewport;
  if (!viewport) return { inset: 0, height: Math.round(window.innerHeight) };
  return {
    inset: Math.max(0, Math.round(window.innerHeight - viewport.height - viewport.offsetTop)),
    height: Math.round(viewport.height),
  };
}

/** The on-screen keyboard's height (0 without one) and the visible viewport's height. */
export function useViewportInset(): { inset: number; height: number } {
  const [value, setValue] = useState(measure);
  useEffect(() => {
    const update = () =>
      setValue((old) => {
        const next = measure();
        return next.inset === old.inset && next.height === old.height ? old : next;
      });
    const viewport = window.visualViewport;
    viewport?.addEventListener("resize", update);
    viewport?.addEventListener("scroll", update);
    window.addEventListener("resize", update);
    return () => {
      viewport?.removeEventListener("resize", update);
      viewport?.removeEventListener("scroll", update);
      window.removeEventListener("resize", update);
    };
  }, []);
  return value;
}
