import { clsx } from "clsx";
import { Slot } from "radix-ui";
import { useState, type ComponentProps } from "react";
import { useSidebar } from "./sidebar-context";
import { Tooltip, TooltipContent, TooltipTrigger } from "./tooltip";

export function SidebarMenu({ className, ...props }: ComponentProps<"ul">) {
  return <ul data-slot="sidebar-menu" className={clsx(className)} {...props} />;
}

export function SidebarMenuItem({ className, ...props }: ComponentProps<"li">) {
  return <li data-slot="sidebar-menu-item" className={clsx(className)} {...props} />;
}

export type SidebarMenuButtonVariant = "default" | "outline";
export type SidebarMenuButtonSize = "default" | "sm" | "lg";

export interface SidebarMenuButtonProps extends ComponentProps<"button"> {
  asChild?: boolean;
  isActive?: boolean;
  variant?: SidebarMenuButtonVariant;
  size?: SidebarMenuButtonSize;
  /** Shown on the right while the sidebar is collapsed to icons (never on a phone). */
  tooltip?: string | ComponentProps<typeof TooltipContent>;
}

export function SidebarMenuButton({
  asChild = false,
  isActive = false,
  variant = "default",
  size = "default",
  tooltip,
  className,
  ...props
}: SidebarMenuButtonProps) {
  const { isMobile, state } = useSidebar();
  const [tipOpen, setTipOpen] = useState(false);
  const Comp = asChild ? Slot.Root : "button";
  const button = (
    <Comp
      data-slot="sidebar-menu-button"
      data-variant={variant}
      data-size={size}
      data-active={isActive ? "" : undefined}
      aria-current={isActive ? "page" : undefined}
      type={asChild ? undefined : "button"}
      className={clsx(className)}
      {...props}
    />
  );
  // Only the icon rail has a use for the tooltip. Elsewhere it isn't there at all: an open one,
  // even hidden, is the top layer and would take the first Escape from the phone sidebar, and a
  // shut one still costs each of the sidebar's rows a tree of its own on every redraw.
  const shown = state === "collapsed" && !isMobile;
  if (!shown && tipOpen) setTipOpen(false);
  if (!tooltip || !shown) return button;

  const content = typeof tooltip === "string" ? { children: tooltip } : tooltip;
  return (
    <Tooltip open={tipOpen} onOpenChange={setTipOpen}>
      <TooltipTrigger asChild>{button}</TooltipTrigger>
      <TooltipContent side="right" align="center" {...content} />
    </Tooltip>
  );
}

export function SidebarMenuBadge({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="sidebar-menu-badge" className={clsx(className)} {...props} />;
}
