import { clsx } from "clsx";
import { PanelLeftIcon } from "lucide-react";
import type { ComponentProps, CSSProperties, MouseEvent } from "react";
import { Button } from "./button";
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from "./sheet";
import { SIDEBAR_WIDTH_MOBILE, useSidebar } from "./sidebar-context";

export type SidebarSide = "left" | "right";
export type SidebarVariant = "sidebar" | "floating" | "inset";
export type SidebarCollapsible = "offcanvas" | "icon" | "none";

export interface SidebarProps extends ComponentProps<"div"> {
  side?: SidebarSide;
  variant?: SidebarVariant;
  collapsible?: SidebarCollapsible;
}

export function Sidebar({
  side = "left",
  variant = "sidebar",
  collapsible = "offcanvas",
  className,
  style,
  children,
  ...props
}: SidebarProps) {
  const { isMobile, state, density, openMobile, setOpenMobile, triggerRef } = useSidebar();

  if (collapsible === "none") {
    return (
      <div
        data-slot="sidebar"
        data-collapsible="none"
        data-density={density}
        className={clsx("velmo-sidebar", className)}
        style={style}
        {...props}
      >
        {children}
      </div>
    );
  }

  if (isMobile) {
    return (
      <Sheet open={openMobile} onOpenChange={setOpenMobile}>
        <SheetContent
          data-slot="sidebar"
          data-mobile="true"
          data-density={density}
          side={side}
          showCloseButton={false}
          overlayProps={{ "data-sidebar-overlay": "" }}
          className={clsx("velmo-sidebar-mobile", className)}
          style={{ "--sidebar-width": SIDEBAR_WIDTH_MOBILE, ...style } as CSSProperties}
          onCloseAutoFocus={(event) => {
            const trigger = triggerRef.current;
            if (trigger?.isConnected) {
              event.preventDefault();
              trigger.focus();
            }
          }}
          {...props}
        >
          <SheetHeader className="sr-only">
            <SheetTitle>Navigation</SheetTitle>
            <SheetDescription>Displays the mobile sidebar.</SheetDescription>
          </SheetHeader>
          <div data-slot="sidebar-inner">{children}</div>
        </SheetContent>
      </Sheet>
    );
  }

  return (
    <div
      data-slot="sidebar"
      data-state={state}
      data-collapsible={state === "collapsed" ? collapsible : ""}
      data-variant={variant}
      data-side={side}
      data-density={density}
    >
      <div data-slot="sidebar-gap" />
      <div data-slot="sidebar-container" data-side={side} className={clsx(className)} style={style} {...props}>
        <div data-slot="sidebar-inner" className="velmo-sidebar">
          {children}
        </div>
      </div>
    </div>
  );
}

export function SidebarTrigger({ className, onClick, ...props }: ComponentProps<typeof Button>) {
  const { isMobile, open, openMobile, toggleSidebar, triggerRef } = useSidebar();
  const expanded = isMobile ? openMobile : open;
  const name = isMobile
    ? openMobile
      ? "Close navigation"
      : "Open navigation"
    : open
      ? "Collapse sidebar"
      : "Expand sidebar";

  return (
    <Button
      data-slot="sidebar-trigger"
      variant="ghost"
      size="icon-sm"
      aria-label={name}
      aria-expanded={expanded}
      className={clsx(className)}
      onClick={(event: MouseEvent<HTMLButtonElement>) => {
        onClick?.(event);
        if (event.defaultPrevented) return;
        if (isMobile && !openMobile) triggerRef.current = event.currentTarget;
        toggleSidebar();
      }}
      {...props}
    >
      <PanelLeftIcon aria-hidden="true" />
      <span className="sr-only">Toggle Sidebar</span>
    </Button>
  );
}

export function SidebarInset({ className, ...props }: ComponentProps<"main">) {
  return <main data-slot="sidebar-inset" className={clsx(className)} {...props} />;
}
