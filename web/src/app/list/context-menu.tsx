// Thin wrappers of the right-click menu primitive, looking like the kit's dropdown menus.
import { clsx } from "clsx";
import { ChevronRightIcon } from "lucide-react";
import { ContextMenu as Primitive } from "radix-ui";
import type { ComponentProps } from "react";
import { keyHint } from "../kit/key-hint";

export function ContextMenu(props: ComponentProps<typeof Primitive.Root>) {
  return <Primitive.Root data-slot="context-menu" {...props} />;
}

export function ContextMenuTrigger(props: ComponentProps<typeof Primitive.Trigger>) {
  return <Primitive.Trigger data-slot="context-menu-trigger" {...props} />;
}

export function ContextMenuContent({ className, ...props }: ComponentProps<typeof Primitive.Content>) {
  return (
    <Primitive.Portal>
      <Primitive.Content data-slot="context-menu-content" className={clsx(className)} {...props} />
    </Primitive.Portal>
  );
}

export function ContextMenuItem({
  className,
  variant = "default",
  ...props
}: ComponentProps<typeof Primitive.Item> & { variant?: "default" | "destructive" }) {
  return <Primitive.Item data-slot="context-menu-item" data-variant={variant} className={clsx(className)} {...props} />;
}

export function ContextMenuSeparator({ className, ...props }: ComponentProps<typeof Primitive.Separator>) {
  return <Primitive.Separator data-slot="context-menu-separator" className={clsx(className)} {...props} />;
}

export function ContextMenuSub(props: ComponentProps<typeof Primitive.Sub>) {
  return <Primitive.Sub data-slot="context-menu-sub" {...props} />;
}

export function ContextMenuSubTrigger({ className, children, ...props }: ComponentProps<typeof Primitive.SubTrigger>) {
  return (
    <Primitive.SubTrigger data-slot="context-menu-sub-trigger" className={clsx(className)} {...props}>
      {children}
      <ChevronRightIcon data-slot="context-menu-sub-chevron" />
    </Primitive.SubTrigger>
  );
}

export function ContextMenuSubContent({ className, ...props }: ComponentProps<typeof Primitive.SubContent>) {
  return (
    <Primitive.Portal>
      <Primitive.SubContent data-slot="context-menu-sub-content" className={clsx(className)} {...props} />
    </Primitive.Portal>
  );
}

/** A hint at the item's end, written with Mac glyphs and shown as this desktop's. */
export function ContextMenuShortcut({ className, children, ...props }: ComponentProps<"span">) {
  return (
    <span data-slot="context-menu-shortcut" className={clsx(className)} {...props}>
      {typeof children === "string" ? keyHint(children) : children}
    </span>
  );
}
