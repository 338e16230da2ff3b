import { clsx } from "clsx";
import { Switch as SwitchPrimitive } from "radix-ui";
import type { ComponentProps } from "react";

export type SwitchSize = "default" | "sm";

export function Switch({
  className,
  size = "default",
  ...props
}: ComponentProps<typeof SwitchPrimitive.Root> & { size?: SwitchSize }) {
  return (
    <SwitchPrimitive.Root data-slot="switch" data-size={size} className={clsx(className)} {...props}>
      <SwitchPrimitive.Thumb data-slot="switch-thumb" />
    </SwitchPrimitive.Root>
  );
}
