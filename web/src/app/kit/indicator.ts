// The sliding indicator of a tab bar or a segmented control: its place and size are style
// variables on the group, taken from the chosen option.

/**
 * Puts the indicator under `on` (or at the start with no size when there is none), also across
 * when `withY`; a value is only written when it changed, so an unchanged one restyles nothing.
 */
function placeIndicator(group: HTMLElement, on: HTMLElement | null, withY = false): void {
  const set = (name: string, value: string) => {
    if (group.style.getPropertyValue(name) !== value) group.style.setProperty(name, value);
  };
  set("--velmo-indicator-x", `${on?.offsetLeft ?? 0}px`);
  set("--velmo-indicator-width", `${on?.offsetWidth ?? 0}px`);
  if (!withY) return;
  set("--velmo-indicator-y", `${on?.offsetTop ?? 0}px`);
  set("--velmo-indicator-height", `${on?.offsetHeight ?? 0}px`);
}

/**
 * Places the indicator under the option matching `chosen` now, and again whenever the group or
 * one of its `options` resizes. Returns the measure (for other triggers) and the stop.
 */
export function followIndicator(
  group: HTMLElement,
  options: string,
  chosen: string,
  withY = false,
): { measure: () => void; stop: () => void } {
  const measure = () => placeIndicator(group, group.querySelector<HTMLElement>(chosen), withY);
  measure();
  const sizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
  sizes?.observe(group);
  for (const option of group.querySelectorAll(options)) sizes?.observe(option);
  return { measure, stop: () => sizes?.disconnect() };
}
