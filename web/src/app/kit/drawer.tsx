import { clsx } from "clsx";
import { ChevronLeftIcon, XIcon } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";
import { Button } from "./button";
import { useComposedRefs } from "./compose-refs";
import { Sheet, SheetClose, SheetContent, SheetDescription, SheetTitle, SheetTrigger } from "./sheet";
import { useSwipeBack, type SwipeBackOptions } from "./use-swipe-back";

// The right drawer: the task sheet and the Settings, Connections, Account and Agents
// screens. Its root, trigger and close are the sheet's.
export const Drawer = Sheet;
export const DrawerTrigger = SheetTrigger;
export const DrawerClose = SheetClose;

export interface DrawerContentProps extends Omit<ComponentProps<typeof SheetContent>, "side"> {
  /** Swipe back from the left edge in the touch layout. */
  swipeBack?: SwipeBackOptions;
}

const NO_SWIPE: SwipeBackOptions = { enabled: false, onBack: () => {} };

/** A sheet from the right, 480 px wide at most; the header brings its own close button. */
export function DrawerContent({ className, swipeBack, showCloseButton = false, ref, ...props }: DrawerContentProps) {
  const swipeRef = useSwipeBack(swipeBack ?? NO_SWIPE);
  const attach = useComposedRefs(ref, swipeRef);
  return (
    <SheetContent
      ref={attach}
      side="right"
      showCloseButton={showCloseButton}
      className={clsx("velmo-right-drawer", className)}
      {...props}
    />
  );
}

export function DrawerTitle({ className, ...props }: ComponentProps<typeof SheetTitle>) {
  return <SheetTitle className={clsx("trd-title", className)} {...props} />;
}

export function DrawerDescription(props: ComponentProps<typeof SheetDescription>) {
  return <SheetDescription {...props} />;
}

export type DrawerHeaderVariant = "default" | "compact" | "navigation" | "contextual";

export interface DrawerHeaderProps extends Omit<ComponentProps<"header">, "title"> {
  variant?: DrawerHeaderVariant;
  /** Shows the back button in the context line. */
  onBack?: () => void;
  backLabel?: string;
  /** Context text after the back button ("Inbox", a parent task). */
  context?: ReactNode;
  /** The main line's actions, after the title. */
  actions?: ReactNode;
  /** Shows the corner close button. */
  onDismiss?: () => void;
  dismissLabel?: string;
}

export function DrawerHeader({
  variant = "default",
  onBack,
  backLabel = "Back",
  context,
  actions,
  onDismiss,
  dismissLabel = "Close drawer",
  className,
  children,
  ...props
}: DrawerHeaderProps) {
  const hasContext = onBack !== undefined || context !== undefined;
  return (
    <header data-slot="right-drawer-header" data-variant={variant} className={clsx("trd-header", className)} {...props}>
      {hasContext ? (
        <div className="trd-context">
          {onBack ? (
            <button type="button" className="trd-back" onClick={onBack}>
              <ChevronLeftIcon aria-hidden="true" size={12} />
              {backLabel}
            </button>
          ) : null}
          {context !== undefined ? <span className="trd-context-text">{context}</span> : null}
        </div>
      ) : null}
      <div className="trd-main">
        {children}
        {actions ? <div className="trd-actions">{actions}</div> : null}
      </div>
      {onDismiss ? (
        <Button variant="ghost" size="icon-sm" className="trd-close" aria-label={dismissLabel} onClick={onDismiss}>
          <XIcon aria-hidden="true" />
        </Button>
      ) : null}
    </header>
  );
}

export type DrawerFooterVariant = "actions" | "navigation";

export interface DrawerFooterProps extends ComponentProps<"footer"> {
  variant?: DrawerFooterVariant;
  meta?: ReactNode;
  /** Announced to screen readers as it changes ("Saved"). */
  status?: ReactNode;
  leading?: ReactNode;
}

export function DrawerFooter({
  variant = "actions",
  meta,
  status,
  leading,
  className,
  children,
  ...props
}: DrawerFooterProps) {
  const laidOut = meta !== undefined || status !== undefined || leading !== undefined;
  return (
    <footer data-slot="right-drawer-footer" data-variant={variant} className={clsx("trd-footer", className)} {...props}>
      {laidOut ? (
        <>
          {leading !== undefined ? <div className="trd-footer-leading">{leading}</div> : null}
          <div className="trd-footer-meta">
            {meta}
            {status !== undefined ? (
              <span role="status" className="trd-footer-status">
                {status}
              </span>
            ) : null}
          </div>
        </>
      ) : null}
      <div className="trd-footer-actions">{children}</div>
    </footer>
  );
}

export function DrawerBody({
  padded = true,
  className,
  ...props
}: ComponentProps<"div"> & { padded?: boolean }) {
  return (
    <div
      data-slot="right-drawer-body"
      role="region"
      aria-label="Drawer content"
      tabIndex={0}
      data-padded={padded ? "" : undefined}
      className={clsx("trd-body scroll-thin", className)}
      {...props}
    />
  );
}
