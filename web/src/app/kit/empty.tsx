import { clsx } from "clsx";
import type { ComponentProps } from "react";

export function Empty({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="empty" className={clsx(className)} {...props} />;
}

export function EmptyHeader({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="empty-header" className={clsx(className)} {...props} />;
}

export type EmptyIconVariant = "default" | "icon";

/** "icon" puts the icon on a 40 px muted tile; "default" shows it as it comes. */
export function EmptyIcon({
  className,
  variant = "default",
  ...props
}: ComponentProps<"div"> & { variant?: EmptyIconVariant }) {
  return (
    <div data-slot="empty-icon" data-variant={variant} aria-hidden="true" className={clsx(className)} {...props} />
  );
}

export function EmptyTitle({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="empty-title" className={clsx(className)} {...props} />;
}

export function EmptyDescription({ className, ...props }: ComponentProps<"p">) {
  return <p data-slot="empty-description" className={clsx(className)} {...props} />;
}

export function EmptyContent({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="empty-content" className={clsx(className)} {...props} />;
}
