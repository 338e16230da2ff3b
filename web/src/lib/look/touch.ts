// Touch layout: bigger targets for a finger, chosen by the kind of pointer rather than
// the window's width. `?touch` in the address forces it (`?touch=iphone` also fakes the
// phone's safe areas), for trying the layout in a desktop browser.

const TOUCH_QUERY = "(pointer: coarse) and (hover: none)";

export function isTouchLayout(root: Element = document.documentElement): boolean {
  return root.hasAttribute("data-touch");
}

/** Keeps the root's data-touch stamp current; returns a function that stops watching. */
export function keepTouchDensity(root: HTMLElement = document.documentElement): () => void {
  let forced: string | null = null;
  try {
    forced = new URLSearchParams(window.location.search).get("touch");
  } catch {
    forced = null;
  }
  if (forced !== null) {
    root.setAttribute("data-touch", "");
    if (forced === "iphone") {
      root.style.setProperty("--safe-top", "59px");
      root.style.setProperty("--safe-bottom", "34px");
    }
    return () => {};
  }

  let media: MediaQueryList;
  try {
    media = window.matchMedia(TOUCH_QUERY);
  } catch {
    return () => {};
  }
  const follow = () => root.toggleAttribute("data-touch", media.matches);
  follow();
  try {
    media.addEventListener("change", follow);
    return () => media.removeEventListener("change", follow);
  } catch {
    return () => {};
  }
}
