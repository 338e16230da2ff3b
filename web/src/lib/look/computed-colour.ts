// A colour as the style sheets resolve it now (a token, a variable, any CSS colour), for the
// places that paint outside CSS: canvases and the native frame.

/** Each value's computed `color`, read from one hidden probe. */
export function computedColours(values: readonly string[]): string[] {
  const probe = document.createElement("div");
  probe.style.cssText = "position:absolute;width:0;height:0;visibility:hidden";
  (document.body ?? document.documentElement).appendChild(probe);
  const out = values.map((value) => {
    probe.style.color = "";
    probe.style.color = value;
    return getComputedStyle(probe).color;
  });
  probe.remove();
  return out;
}
