// What rows, menus, the form and the task sheet read from the main window's root.

import { createContext, useContext } from "react";
import type { CustomStatus, Section, Todo } from "../../lib/todo-list";

export interface StatusesValue {
  customs: readonly CustomStatus[];
  onEdit(): void;
}

export interface ShareValue {
  isShared(todo: Todo): boolean;
  canShare(todo: Todo): boolean;
  /** Present only when sharing is available. */
  onShare?: (todo: Todo) => void;
  /** The member's name, or null for the user's own member id. */
  who(memberId: string): string | null;
}

export interface SectionsValue {
  sections: readonly Section[];
  onMove(todoId: string, sectionId: string | null): void;
}

// The defaults serve the Quick Add page and tests, where no root provides them.
export const StatusesContext = createContext<StatusesValue>({ customs: [], onEdit() {} });
export const ShareContext = createContext<ShareValue>({
  isShared: () => false,
  canShare: () => false,
  who: () => null,
});
export const SectionsContext = createContext<SectionsValue>({ sections: [], onMove() {} });

export const useStatuses = () => useContext(StatusesContext);
export const useShares = () => useContext(ShareContext);
export const useSections = () => useContext(SectionsContext);
