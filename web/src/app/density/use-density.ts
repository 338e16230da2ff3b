// The density setting and the density in effect, written to the root element for the style
// sheets. "auto" follows the height of the host (the window's shell element) once it exists.

import { useCallback, useEffect, useRef, useState, type RefCallback } from "react";
import { readDensityMode, resolveDensity, writeDensityMode, type Density, type DensityMode } from "./resolve-density";

export interface DensityApi {
  density: Density;
  mode: DensityMode;
  setMode(mode: DensityMode): void;
  hostRef: RefCallback<HTMLElement>;
}

function windowHeight(): number {
  return typeof window === "undefined" ? 0 : window.innerHeight;
}

export function useDensity(): DensityApi {
  const [mode, setModeState] = useState<DensityMode>(readDensityMode);
  const [host, setHost] = useState<HTMLElement | null>(null);
  const [height, setHeight] = useState(windowHeight);

  useEffect(() => {
    if (host && typeof ResizeObserver !== "undefined") {
      const measure = () => setHeight(host.getBoundingClientRect().height);
      measure();
      const observer = new ResizeObserver(measure);
      observer.observe(host);
      return () => observer.disconnect();
    }
    const onResize = () => setHeight(windowHeight());
    onResize();
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, [host]);

  // The band between 560 and 580 px keeps whatever the last answer was.
  const previous = useRef<Density>("comfortable");
  const density = resolveDensity(mode, height, previous.current);
  useEffect(() => {
    previous.current = density;
    document.documentElement.setAttribute("data-density", density);
  }, [density]);

  const setMode = useCallback((next: DensityMode) => {
    writeDensityMode(next);
    setModeState(next);
  }, []);

  return { density, mode, setMode, hostRef: setHost };
}
