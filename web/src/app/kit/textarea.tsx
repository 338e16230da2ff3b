import { clsx } from "clsx";
import { useLayoutEffect, useRef, type ComponentProps } from "react";
import { useComposedRefs } from "./compose-refs";

const SIZES_ITSELF =
  typeof CSS !== "undefined" && typeof CSS.supports === "function" && CSS.supports("field-sizing", "content");

/** Grows with its content (at least 64 px, from the sheet). */
export function Textarea({ className, ref, onInput, value, ...props }: ComponentProps<"textarea">) {
  const own = useRef<HTMLTextAreaElement | null>(null);
  const attach = useComposedRefs(own, ref);

  // Engines without field-sizing get the height measured instead.
  const fit = () => {
    const node = own.current;
    if (SIZES_ITSELF || !node) return;
    node.style.height = "auto";
    node.style.height = `${node.scrollHeight + node.offsetHeight - node.clientHeight}px`;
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
