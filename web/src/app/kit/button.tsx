import { clsx } from "clsx";
import { Slot } from "radix-ui";
import type { ComponentProps, MouseEvent, ReactNode } from "react";
import { ariaKeyShortcuts, keyHint } from "./key-hint";

export const buttonVariants = {
  default: "ln-button-primary",
  destructive: "ln-button-destructive",
  success: "ln-button-success",
  outline: "ln-button-outline",
  secondary: "ln-button-secondary",
  ghost: "ln-button-ghost",
  link: "ln-button-link",
} as const;

// The ln- classes carry the same look as the data-slot rules, so a button whose slot is
// renamed (a sidebar trigger, an alert dialog's action) still looks like a button.
export const buttonSizes = {
  default: "",
  xs: "ln-button-xs",
  sm: "ln-button-sm",
  lg: "ln-button-lg",
  icon: "ln-button-icon",
  "icon-xs": "ln-button-xs ln-button-icon",
  "icon-sm": "ln-button-sm ln-button-icon",
  "icon-lg": "ln-button-lg ln-button-icon",
} as const;

export type ButtonVariant = keyof typeof buttonVariants;
export type ButtonSize = keyof typeof buttonSizes;

const ICON_SIZE: Record<ButtonSize, ButtonSize> = {
  default: "icon",
  xs: "icon-xs",
  sm: "icon-sm",
  lg: "icon-lg",
  icon: "icon",
  "icon-xs": "icon-xs",
  "icon-sm": "icon-sm",
  "icon-lg": "icon-lg",
};

/** The look of a button for elements that are not one (a link styled as a button). */
export function buttonClass(variant: ButtonVariant = "default", size: ButtonSize = "default", className?: string) {
  return clsx("ln-button", buttonVariants[variant], buttonSizes[size], className);
}

export interface ButtonProps extends ComponentProps<"button"> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  asChild?: boolean;
  /** Busy: shows a spinner, reports aria-busy and swallows clicks while keeping focus. */
  loading?: boolean;
  /** Shown instead of the children while loading. */
  loadingLabel?: ReactNode;
  leadingIcon?: ReactNode;
  trailingIcon?: ReactNode;
  /** A shortcut hint in Mac glyphs ("⌘N"); shown as this desktop writes it ("Ctrl+N"). */
  shortcut?: string;
  fullWidth?: boolean;
  /** Shows only the icon; the children become the button's screen-reader name. */
  iconOnly?: boolean;
}

export function Button({
  variant = "default",
  size = "default",
  asChild = false,
  loading = false,
  loadingLabel,
  leadingIcon,
  trailingIcon,
  shortcut,
  fullWidth = false,
  iconOnly = false,
  disabled = false,
  className,
  type,
  onClick,
  children,
  ...props
}: ButtonProps) {
  const effectiveSize = iconOnly ? ICON_SIZE[size] : size;
  // A busy button stays focusable (aria-disabled, not disabled) so focus doesn't jump away
  // mid-action; the click guard below does the swallowing.
  const inert = disabled || loading;
  const handleClick = (event: MouseEvent<HTMLButtonElement>) => {
    if (inert) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    onClick?.(event);
  };

  const label = loading && loadingLabel !== undefined ? loadingLabel : children;
  const lead = loading ? <span data-slot="spinner" aria-hidden="true" /> : leadingIcon;
  const hint = shortcut ? keyHint(shortcut) : undefined;

  if (asChild) {
    return (
      <Slot.Root
        data-slot="button"
        data-variant={variant}
        data-size={effectiveSize}
        aria-busy={loading || undefined}
        aria-disabled={inert || undefined}
        aria-keyshortcuts={shortcut ? ariaKeyShortcuts(shortcut) : undefined}
        className={buttonClass(variant, effectiveSize, clsx(fullWidth && "ln-button-full", className))}
        onClick={handleClick}
        {...props}
      >
        {children}
      </Slot.Root>
    );
  }

  return (
    <button
      data-slot="button"
      data-variant={variant}
      data-size={effectiveSize}
      data-loading={loading ? "" : undefined}
      type={type ?? "button"}
      disabled={disabled && !loading ? true : undefined}
      aria-busy={loading || undefined}
      aria-disabled={loading || undefined}
      aria-keyshortcuts={shortcut ? ariaKeyShortcuts(shortcut) : undefined}
      className={buttonClass(variant, effectiveSize, clsx(fullWidth && "ln-button-full", className))}
      onClick={handleClick}
      {...props}
    >
      {lead}
      {iconOnly ? <span className="sr-only">{label}</span> : label}
      {trailingIcon}
      {hint && !iconOnly ? (
        <kbd data-slot="button-shortcut" className="ln-keycap" aria-hidden="true">
          {hint}
        </kbd>
      ) : null}
    </button>
  );
}
