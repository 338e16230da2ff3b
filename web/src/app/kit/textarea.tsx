import { clsx } from "clsx";
import { useLayoutEffect, useRef, type ComponentProps } from "react";
import { useComposedRefs } from "./compose-refs";

const SIZES_ITSELF =
  typeof CSS !== "undefined" && typeof CSS.supports === "function" && CSS.supports("field-sizing", "content");

/** What decides the height of a field's text, copied onto the measuring twin. */
const TEXT_BOX = [
  "box-sizing",
  "width",
  "font-family",
  "font-size",
  "font-weight",
  "font-style",
  "font-stretch",
  "letter-spacing",
  "word-spacing",
  "line-height",
  "text-indent",
  "text-transform",
  "white-space",
  "word-break",
  "overflow-wrap",
  "tab-size",
  "padding-top",
  "padding-right",
  "padding-bottom",
  "padding-left",
  "border-top-width",
  "border-right-width",
  "border-bottom-width",
  "border-left-width",
  "border-top-style",
  "border-right-style",
  "border-bottom-style",
  "border-left-style",
];

let twin: HTMLTextAreaElement | null = null;

/**
 * The height a field's text needs, measured in a hidden twin off screen. Collapsing the field
 * itself to measure it moved everything under it twice on every key, and the whole drawer was
 * painted again each time.
 */
function textHeight(node: HTMLTextAreaElement): number {
  if (!twin || !twin.isConnected) {
    twin = document.createElement("textarea");
    twin.setAttribute("aria-hidden", "true");
    twin.tabIndex = -1;
    twin.spellcheck = false;
    twin.style.cssText =
      "position:absolute;top:0;left:-10000px;height:auto;min-height:0;max-height:none;overflow:hidden;visibility:hidden;pointer-events:none;resize:none";
    document.body.appendChild(twin);
  }
  const style = getComputedStyle(node);
  for (const name of TEXT_BOX) twin.style.setProperty(name, style.getPropertyValue(name));
  twin.rows = node.rows;
  twin.value = node.value;
  return twin.scrollHeight + node.offsetHeight - node.clientHeight;
}

/** Grows with its content (at least 64 px, from the sheet). */
export function Textarea({ className, ref, onInput, value, ...props }: ComponentProps<"textarea">) {
  const own = useRef<HTMLTextAreaElement | null>(null);
  const attach = useComposedRefs(own, ref);

  // Engines without field-sizing get the height measured instead; the field is touched only
  // when its height changes.
  const fit = () => {
    const node = own.current;
    if (SIZES_ITSELF || !node || !node.isConnected) return;
    const height = `${textHeight(node)}px`;
    if (node.style.height !== height) node.style.height = height;
  };
  useLayoutEffect(fit, [value]);

  return (
    <textarea
      data-slot="textarea"
      ref={attach}
      value={value}
      className={clsx(className)}
      onInput={(event) => {
        fit();
        onInput?.(event);
      }}
      {...props}
    />
  );
}
