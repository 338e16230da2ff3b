// What rows ask about sharing: read from the list's share and member records.

import { collectionOf, type Member, type Share, type Todo, type TodoList } from "../../lib/todo-list";
import { isLive } from "../../lib/todo-tree";
import type { ShareValue } from "./contexts";

export function shareValue(doc: TodoList | null, onShare?: (todo: Todo) => void): ShareValue {
  const shares = doc ? collectionOf<Share>(doc, "shares") : [];
  const members = doc ? collectionOf<Member>(doc, "members") : [];
  const active = shares.filter((share) => isLive(share));
  const sharedTodos = new Set(active.filter((s) => s.kind === "todo").map((s) => s.targetId));
  const sharedProjects = new Set(active.filter((s) => s.kind === "project").map((s) => s.targetId));
  // Deleted shares count too: a member id that was ever this user's is still this user.
  const mine = new Set(shares.map((share) => share.me));
  return {
    isShared: (todo) => sharedTodos.has(todo.id),
    canShare: (todo) => !todo.parentId && !(todo.projectId && sharedProjects.has(todo.projectId)),
    onShare,
    who: (memberId) => {
      if (!memberId || mine.has(memberId)) return null;
      return members.find((member) => member.id === memberId)?.name ?? null;
    },
  };
}
