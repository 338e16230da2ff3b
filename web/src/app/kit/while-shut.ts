// Dialogs and sheets the window keeps mounted while they are shut. The window's root draws again
// on every key typed in the search field and every change of view, and each shut dialog would be
// drawn with it, hundreds of components with nothing to show.

import { memo, type ComponentType } from "react";

/**
 * `Component`, not drawn again while it stays shut: it draws as it opens, with the latest props,
 * on every change while open, and once more as it shuts (for its closing animation).
 */
export function whileShut<P extends object>(Component: ComponentType<P>, shut: (props: P) => boolean) {
  const Kept = memo(Component, (before, after) => shut(before) && shut(after));
  Kept.displayName = `WhileShut(${Component.displayName ?? Component.name ?? "Component"})`;
  return Kept;
}
