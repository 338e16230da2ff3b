// The page's colour theme: the stored choice wins, then the host's data-theme stamp,
// then dark. The page shells stamp the same rule before first paint; this hook keeps
// it current and makes the native window follow.
//
// Native command: plugin:window|set_theme {label, theme: "light" | "dark"} -> null.

import { useCallback, useEffect, useRef, useState } from "react";
import { currentWindowLabel, invoke } from "../shell/bridge";
import { readLocal, writeLocal } from "../local-storage";

export type Theme = "light" | "dark";

export const THEME_KEY = "quorbel:theme2";

function asTheme(value: unknown): Theme | null {
  return value === "light" || value === "dark" ? value : null;
}

/** The stored choice, or null when none is stored, it is not a theme, or storage fails. */
export function readStoredTheme(): Theme | null {
  return asTheme(readLocal(THEME_KEY));
}

/** The host page's stamp on the root element, when it names a theme. */
export function hostTheme(root: Element = document.documentElement): Theme | null {
  return asTheme(root.getAttribute("data-theme"));
}

export function resolveTheme(stored: Theme | null, host: Theme | null): Theme {
  return stored ?? host ?? "dark";
}

/** Stamps the theme on the root and, in the desktop shell, on the native window. */
export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  if (root.classList.contains("dark") !== (theme === "dark")) root.classList.toggle("dark", theme === "dark");
  if (root.getAttribute("data-velmo-theme") !== theme) root.setAttribute("data-velmo-theme", theme);
  const label = currentWindowLabel();
  if (label) invoke("plugin:window|set_theme", { label, theme }).catch(() => {});
}

export function useTheme(): [Theme, () => void] {
  const [theme, setTheme] = useState<Theme>(() => resolveTheme(readStoredTheme(), hostTheme()));
  const chosen = useRef(readStoredTheme() !== null);

  useEffect(() => {
    applyTheme(theme);
  }, [theme]);

  // Until the user picks a theme, follow the host's stamp (dark when it goes away).
  useEffect(() => {
    if (typeof MutationObserver === "undefined") return;
    const root = document.documentElement;
    const observer = new MutationObserver(() => {
      if (!chosen.current) setTheme(hostTheme(root) ?? "dark");
    });
    observer.observe(root, { attributes: true, attributeFilter: ["data-theme"] });
    return () => observer.disconnect();
  }, []);

  const toggle = useCallback(() => {
    chosen.current = true;
    setTheme((current) => {
      const next: Theme = current === "dark" ? "light" : "dark";
      writeLocal(THEME_KEY, next);
      return next;
    });
  }, []);

  return [theme, toggle];
}
